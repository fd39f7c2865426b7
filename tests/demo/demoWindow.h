#pragma once

#include <QMainWindow>

class QTabWidget;

class TDemoWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TDemoWindow(QWidget *parent = nullptr);

protected:
    /** Keeps the settings held in memory and the window's place, then writes the settings files. */
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *messagePage();
    QTabWidget *fTabs;
};

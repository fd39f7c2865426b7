#pragma once

#include <QMainWindow>

class QTabWidget;

class TDemoWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TDemoWindow(QWidget *parent = nullptr);

private:
    QWidget *messagePage();
    QTabWidget *fTabs;
};

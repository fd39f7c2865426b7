#pragma once

#include "foundation/forms/uFormPlacement.h"

#include <QMainWindow>

#include <optional>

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
    /** The demonstration's window is the main form while it lives. */
    std::optional<TFreshInstance<TMainForm>> fMainForm;
};

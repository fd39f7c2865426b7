#pragma once

#include <QMainWindow>

// The start-up form: the launcher's main window, with one row per command of
// the main library.
class TStartupForm : public QMainWindow
{
    Q_OBJECT

public:
    TStartupForm();
    ~TStartupForm() override;
};

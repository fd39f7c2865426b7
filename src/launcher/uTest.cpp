#include "launcher/uTest.h"

TStartupForm::TStartupForm()
    : QMainWindow(nullptr)
{}

TStartupForm::~TStartupForm() = default;

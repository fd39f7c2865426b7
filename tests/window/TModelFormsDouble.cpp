// The model tests' scripted data-entry forms, built into this test program as well, so that
// the window's actions can tell which form they opened and at which page.
#include "model/TFakeModelForms.cpp"

#pragma once

class QWidget;

/**
 * A page to try the foundation's services by hand: the progress form, the
 * key-log stand-in through runAndWait and sendKeys, the analysis programs'
 * folders, help, the e-mail settings, the library's version and kinship.
 * It works on the settings object the settings page has open (settings()).
 */
QWidget *createServicesPage(QWidget *parent);

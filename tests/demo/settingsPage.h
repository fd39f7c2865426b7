#pragma once

class QWidget;

/**
 * The settings page of the demonstration: shows the data folders, lets a person
 * change a few settings, write the three settings files (and the side files)
 * into those folders and load them again.
 */
QWidget *createSettingsPage(QWidget *parent);

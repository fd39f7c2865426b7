#pragma once

class QWidget;

/** A page to try partial dates and age texts by hand. */
QWidget *createDatesPage(QWidget *parent);

#include "uAdministrationTools.h"

namespace admintools {

bool chooseBatchFolder(QWidget *, QString &)
{
    return false;
}

void eraseFamily(QWidget *) {}

void deleteRelationships(QWidget *) {}

void compactDatabase(QWidget *) {}

void uploadSettings(QWidget *) {}

void editDiseaseLists(QWidget *) {}

void editConnections(QWidget *) {}

void copyPedigrees(QWidget *) {}

} // namespace admintools

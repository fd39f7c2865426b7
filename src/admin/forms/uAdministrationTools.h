#pragma once

#include <QString>

class QWidget;

// The administrator's tools that do more than open another form: each asks, checks the rights
// and the state of the database, does its work and tells the outcome. The user administration
// form binds its actions to them.
namespace admintools {

/** "Orvane2 batch": the folder of family files chosen, ending in "\"; false on Cancel. */
bool chooseBatchFolder(QWidget *owner, QString &folder);
/** "Erase family": asks for the number, checks it and erases the family. */
void eraseFamily(QWidget *owner);
/** "Delete Relationships": asks for the number and erases the family's relationships. */
void deleteRelationships(QWidget *owner);
/** "Compact/repair...": compacts and checks an embedded database file. */
void compactDatabase(QWidget *owner);
/** "Upload settings": the administrator's settings file copied beside the library for all. */
void uploadSettings(QWidget *owner);
/** "Edit disease lists...": the disease-list editor with the database's default list. */
void editDiseaseLists(QWidget *owner);
/** "Database connections...": the connections dialog. */
void editConnections(QWidget *owner);
/** "Copy pedigrees...": the external connections, then the pedigree-copy dialog. */
void copyPedigrees(QWidget *owner);

} // namespace admintools

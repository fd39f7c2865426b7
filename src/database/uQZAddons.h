#pragma once

#include <QLibrary>
#include <QString>

/**
 * The add-ons library ("libQZAddOns.so" in the main library's folder): loaded once by openDll,
 * by its absolute path, and freed by closedll or on destruction. Its exports are looked up by name
 * each time a caller needs one; a missing export answers null.
 */
class TQZAddons
{
public:
    TQZAddons() = default;
    ~TQZAddons() { closedll(); }
    TQZAddons(const TQZAddons &) = delete;
    TQZAddons &operator=(const TQZAddons &) = delete;

    static const QString kFileName;

    /**
     * Loads the library from `folder` (the main library's folder when empty). When it cannot be
     * loaded, the reason is kept for tellFailure, and the program goes on without add-ons.
     * True when loaded; a loaded library is kept as it is.
     */
    bool openDll(const QString &folder = QString());
    /**
     * Tells once why the library could not be loaded: a message naming the file and the reason
     * where someone can answer it, else a line of the log. Nothing after a load that worked.
     * The library opens before anyone knows whether a window will follow, so the telling waits
     * for the first family.
     */
    void tellFailure(bool answerable);
    void closedll();
    bool loaded() const { return fLibrary.isLoaded(); }
    /** The export of that name, or null when the library is not loaded or lacks it. */
    QFunctionPointer resolve(const char *name);

private:
    QLibrary fLibrary;
    /** Why the latest load failed, until told. */
    QString fFailure;
};

/** The add-ons library in place (the open library's), else one that is never loaded. */
TQZAddons &qzAddOns();

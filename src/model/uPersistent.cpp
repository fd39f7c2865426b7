/*
 * Ends an unhandled Assign by throwing, with both class names taken from the virtual ClassName.
 */
#include "model/uPersistent.h"

#include "foundation/uEnumerations.h"

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const TPersistent &source)
{
    const QString text =
        QStringLiteral("Cannot assign a %1 to a %2.").arg(source.ClassName(), ClassName());
    throw EConvertError(text.toStdString());
}

QString TPersistent::ClassName() const
{
    // Also what the error shows for a subclass without its own override.
    return QStringLiteral("TPersistent");
}

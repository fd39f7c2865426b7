#pragma once

#include "TScriptedPresenter.h"

#include <QChar>
#include <QString>
#include <QStringList>

/** The messages the scripted presenter was asked to show, one a line: title / instruction /
 * content. */
inline QString messagesTold()
{
    QStringList lines;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        lines << message.title + QStringLiteral(" / ") + message.instruction + QStringLiteral(" / ")
                     + message.content;
    return lines.join(QLatin1Char('\n'));
}

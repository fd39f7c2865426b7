#pragma once

#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"

#include <QAction>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

/**
 * Runs the routine each time the action is triggered, while `context` lives. Nothing the routine
 * throws leaves for the event loop: the user is told under the action's caption instead.
 */
inline void connectGuardedAction(QAction *action, QObject *context, std::function<void()> routine)
{
    QObject::connect(action, &QAction::triggered, context, [action, routine = std::move(routine)] {
        try {
            routine();
        } catch (const std::exception &error) {
            showMessageDialog(action->text().remove(QLatin1Char('&')),
                              QStringLiteral("The action could not be completed."),
                              QString::fromLocal8Bit(error.what()),
                              cbOK,
                              0,
                              tiError);
        }
    });
}

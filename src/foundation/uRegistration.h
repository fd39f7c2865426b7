#pragma once

#include "foundation/uScopedInstance.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

/**
 * What the registrations report as they are put in place and taken back, while one is in place
 * (`TScopedInstance<TRegistrationTrace>`: tests). Each event names the registration, tells what
 * its slot held before and after, and can read the slot again later, so a test sees the order of
 * installing and removing and what every slot holds once the library has closed.
 */
struct TRegistrationTrace
{
    using TSlotProbe = const void *(*)();
    struct TEvent
    {
        QString name;
        bool installed = false; // false: taken back
        TSlotProbe slot = nullptr;
        const void *before = nullptr;
        const void *after = nullptr;
    };
    std::vector<TEvent> events;

    /** The names of the registrations in place, in the order they were put in place. */
    std::vector<QString> inPlace() const
    {
        std::vector<QString> names;
        for (const TEvent &event : events) {
            if (event.installed) {
                names.push_back(event.name);
                continue;
            }
            for (auto it = names.rbegin(); it != names.rend(); ++it)
                if (*it == event.name) {
                    names.erase(std::next(it).base());
                    break;
                }
        }
        return names;
    }
};

/**
 * One registration of the open library: puts `instance` in place as the `Slot` (a
 * `TScopedInstance`) for its own lifetime, under a name the trace reports. The library context
 * holds one per form or hook it provides, declared in the order they are put in place, so they
 * are taken back in the reverse order.
 */
template <typename Slot> class TRegistration
{
public:
    TRegistration(QString name, Slot &instance)
        : fName(std::move(name))
    {
        const void *before = probe();
        fInPlace.emplace(instance);
        report(true, before);
    }
    ~TRegistration()
    {
        const void *before = probe();
        fInPlace.reset();
        report(false, before);
    }
    TRegistration(const TRegistration &) = delete;
    TRegistration &operator=(const TRegistration &) = delete;

    const QString &name() const { return fName; }

private:
    static const void *probe() { return TScopedInstance<Slot>::installed(); }
    void report(bool installed, const void *before) const
    {
        if (TRegistrationTrace *trace = TScopedInstance<TRegistrationTrace>::installed())
            trace->events.push_back({fName, installed, &TRegistration::probe, before, probe()});
    }

    QString fName;
    std::optional<TScopedInstance<Slot>> fInPlace;
};

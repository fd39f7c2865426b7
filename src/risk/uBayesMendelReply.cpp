#include "risk/uBayesMendelReply.h"

#include "risk/uTestFamilyRisk.h"

TBayesMendelReply readBayesMendelReply(const QByteArray &)
{
    return {};
}

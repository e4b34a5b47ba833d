/*
 * Turns the compiled-in version macros into strings and joins them with a dot.
 */
#include "app/ProgramVersion.h"

QString ProgramVersion::Major()
{
    return QStringLiteral(KV_VERSION_MAJOR);
}

QString ProgramVersion::Minor()
{
    return QStringLiteral(KV_VERSION_MINOR);
}

QString ProgramVersion::Text()
{
    return Major() + QLatin1Char('.') + Minor();
}

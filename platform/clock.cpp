/*
 * Gives the local date from the system clock, unless a pinned date overrides it.
 */
#include "platform/clock.h"

#include <ctime>

namespace {
bool date_is_fixed = false;
dos_date fixed_date{};
}  // namespace

dos_date system_date()
{
    if (date_is_fixed)
        return fixed_date;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // `tm` counts years from 1900 and months from 0: 126 and 0 become 2026 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void set_fixed_date(dos_date date)
{
    fixed_date = date;
    date_is_fixed = true;
}

void clear_fixed_date() { date_is_fixed = false; }

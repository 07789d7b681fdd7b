#!/usr/bin/env python3
"""Reference calendar for the date differential test, by Python's datetime:
writes one line per month from January 100 to December 9999,
"year month julian days weekday": the Julian day number of the month's first
day (Python's ordinal of 1 January 1 is day 1,721,426), the month's length
and the first day's weekday (1 Sunday ... 7 Saturday).

usage: date_reference.py OUTPUT
"""
import sys
from datetime import date

JULIAN_OF_ORDINAL_0 = 1721425


def main():
    with open(sys.argv[1], "w") as out:
        for year in range(100, 10000):
            for month in range(1, 13):
                first = date(year, month, 1)
                # December of 9999 has no following month to subtract from.
                days = 31 if month == 12 else (date(year, month + 1, 1) - first).days
                weekday = first.isoweekday() % 7 + 1
                out.write(f"{year} {month} {first.toordinal() + JULIAN_OF_ORDINAL_0} {days} {weekday}\n")


if __name__ == "__main__":
    main()

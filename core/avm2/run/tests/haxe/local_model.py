#!/usr/bin/env python3
"""An independent model of the player's two local-time rules, written from
their description, for DatesLocal.hx: prints what the movie should print in
the zone named by the first argument.

Rule 1: the offset of an instant is the zone's offset there when it equals
the standard offset plus exactly one hour, else the standard offset (the
smaller of the offsets at 1 January and 1 July of the current year).
Rule 2: a local time is read with the standard offset, then once more with
what rule 1 gives for that reading."""
import datetime
import math
import sys
import zoneinfo

zone = zoneinfo.ZoneInfo(sys.argv[1])
seed = 424242.0


def nxt():
    global seed
    seed = math.fmod(seed * 16807, 2147483647)
    return seed / 2147483647


def pick(lo, hi):
    return math.floor(lo + nxt() * (hi - lo))


def host_offset(utc_seconds):
    t = datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc) + datetime.timedelta(seconds=utc_seconds)
    return int(t.astimezone(zone).utcoffset().total_seconds())


this_year = datetime.datetime.now(datetime.timezone.utc).astimezone(zone).year


def year_start(month):
    return (datetime.datetime(this_year, month, 1, tzinfo=datetime.timezone.utc)
            - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)).total_seconds()


standard = min(host_offset(year_start(1)), host_offset(year_start(7)))


def rule1(utc_seconds):
    found = host_offset(utc_seconds)
    return found if found - standard == 3600 else standard


def text(n):
    return str(int(n)) if n == int(n) else repr(n)


epoch = datetime.datetime(1970, 1, 1)
for _ in range(3000):
    t = pick(-2.2e12, 4.1e12)
    seconds = math.floor(t / 1000)
    off = rule1(seconds)
    local = epoch + datetime.timedelta(milliseconds=t + off * 1000)
    tz_minutes = -off / 60
    print(f"at {text(t)} {local.year}-{local.month - 1}-{local.day} {local.hour}:{local.minute} {text(tz_minutes)}")
for _ in range(3000):
    y, mo, day, h, mi = pick(1900, 2100), pick(0, 12), pick(1, 29), pick(0, 24), pick(0, 60)
    local = datetime.datetime(y, mo + 1, day, h, mi)
    local_seconds = int((local - epoch).total_seconds())
    o1 = rule1(local_seconds - standard)
    o2 = rule1(local_seconds - o1)
    print(f"local {y}-{mo}-{day} {h}:{mi} {(local_seconds - o2) * 1000}")
edges = [[2021, 2, 14, 2, 30], [2021, 2, 14, 3, 0], [2021, 10, 7, 1, 30], [2021, 10, 7, 0, 59],
         [2021, 9, 3, 2, 15], [2021, 3, 4, 1, 45], [2021, 3, 4, 2, 0], [1942, 5, 1, 12, 0], [1945, 9, 15, 0, 0]]
for y, mo, day, h, mi in edges:
    local_seconds = int((datetime.datetime(y, mo + 1, day, h, mi) - epoch).total_seconds())
    o1 = rule1(local_seconds - standard)
    o2 = rule1(local_seconds - o1)
    utc = local_seconds - o2
    back = epoch + datetime.timedelta(seconds=utc + rule1(utc))
    print(f"edge {y}-{mo}-{day}-{h}-{mi} {utc * 1000} {back.hour}:{back.minute} {text(-rule1(utc) / 60)}")

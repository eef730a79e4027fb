#!/usr/bin/python3
"""Writes the expected event waveform texts of the 150-event test document, independently of the
program: two traces at 0.1 ms, trace 1 = (p % 7) * 0.25, trace 2 = 0 - (p % 11) * 0.5, 5525 samples;
event i (0-149) from 5 + 37 i to that + 4 + (i % 3), tag 1 when i % 4 == 0, tag 2 when i % 10 == 3;
parent trace 1; pre-event time 0.8 ms (8 samples), post-event time 0.3 ms (3 samples)."""
import math

N = 5525
DT = 0.1


def value(t, p):
    if p < 0 or p >= N:
        return float("nan")
    return (p % 7) * 0.25 if t == 0 else 0.0 - (p % 11) * 0.5


def fmt(x):
    return "nan" if math.isnan(x) else "%f" % x


events = []
for i in range(150):
    s = 5 + 37 * i
    e = s + 4 + (i % 3)
    tag = 1 if i % 4 == 0 else (2 if i % 10 == 3 else 0)
    events.append((s, e, tag))

PRE, POST = 8, 3


def selected(tag, selection):
    # "Tagged" leaves out the events of tag 0, "Not tagged" those of tag 1: tag 2 is in both.
    return selection == 0 or (selection == 1 and tag != 0) or (selection == 2 and tag != 1)


def block(selection, to_file, title):
    nl = "\r\n" if to_file else "\n"
    out = "Event channel a, %s%s" % (title, nl)
    out += "Including %f ms pre-event time and %f ms post-event time%s" % (PRE * DT, POST * DT, nl)
    out += "\ttime\tchan 1\tchan 2\t" + nl
    for i, (s, e, tag) in enumerate(events):
        if not selected(tag, selection):
            continue
        start, end = max(0, s - PRE), e + POST
        out += "Event number %d%s" % (i + 1, nl)
        for k in range(start, end):
            out += "\t%f\t%s\t%s\t%s" % (k * DT, fmt(value(0, k)), fmt(value(1, k)), nl)
        out += "\r\n"
    return out


def spreadsheet(selection):
    out = ""
    for s, e, tag in events:
        if not selected(tag, selection):
            continue
        out += "".join(fmt(value(0, k)) + "\t" for k in range(max(0, s - PRE), e + POST)) + "\r\n"
    return out


with open("waveform150_block_not_tagged_file.txt", "w", newline="") as f:
    f.write(block(2, True, "wave150.skmr-dat"))
with open("waveform150_spreadsheet_all.txt", "w", newline="") as f:
    f.write(spreadsheet(0))

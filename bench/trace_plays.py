#!/usr/bin/env python3
"""Splits the paced bench's play-to-report time into its steps, from a
syscall trace of bench_server_load:

  perf trace -o TRACE -e sendto,recvfrom,epoll_wait -- \\
      bench_server_load --paced --tables 300 --seconds 3 [--no-journal]
  bench/trace_plays.py TRACE

For every frame a client sends (at t0) the trace gives the server's read of
it (t1), the server's send of the answer back to that same connection (t2)
and the client's read of that answer (t3). Each server thread (echo,
fan-out, game) is split into:

  to the server    t1 - t0   the server thread waking up and reading
  in the server    t2 - t1   from the read to the send back to the player:
                             for the game, its rules and the sends to the
                             table's other seats
  back             t3 - t2   the client thread waking up and reading

The trace slows every system call, so the figures are larger than the
bench's; what they are for is where the time goes, side by side."""
import bisect
import collections
import re
import sys

LINE = re.compile(r'^\s*([\d.]+) \(\s*([\d.]+) ms\): (\S+)/(\d+) (\w+)\(fd: (\d+).*\)\s+= (-?\d+)')
SERVERS = ('echo', 'fan-out', 'game')
SETTLE_MS = 1500


def read_trace(path):
    """(thread name, call) -> [(start ms, end ms, fd)] of whole-frame calls."""
    calls = collections.defaultdict(list)
    for line in open(path, errors='replace'):
        m = LINE.match(line)
        if not m or m.group(7) != '272':
            continue
        start, took = float(m.group(1)), float(m.group(2))
        calls[(m.group(3), m.group(5))].append((start, start + took, int(m.group(6))))
    return calls


def by_fd(events):
    out = collections.defaultdict(list)
    for start, end, fd in events:
        out[fd].append((start, end))
    return out


def first_after(times, t):
    i = bisect.bisect_left(times, (t, float('-inf')))
    return times[i] if i < len(times) else None


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * q))] * 1000 if values else float('nan')


def split(calls, server):
    sends = calls[('bench_server_l', 'sendto')]
    reads = calls[(server, 'recvfrom')]
    if not reads:
        return None
    lo, hi = reads[0][0], reads[-1][1]
    # The first moments are logins and seating, not plays.
    sends = [s for s in sends if lo + SETTLE_MS <= s[0] <= hi]
    # A client's send is read by the server's first read after it; at a
    # paced load the sends are far enough apart for that to be unambiguous,
    # and a read two sends lead to is dropped.
    server_reads = sorted(reads)
    firsts = [first_after(server_reads, end) for start, end, fd in sends]
    taken = collections.Counter(r for r in firsts if r)
    server_out = by_fd(calls[(server, 'sendto')])
    client_in = by_fd(calls[('bench_server_l', 'recvfrom')])
    steps = {'to the server': [], 'in the server': [], 'back': [], 'in all': []}
    for (start, end, fd), t1 in zip(sends, firsts):
        if not t1 or taken[t1] > 1:
            continue
        s = t1[2]
        t2 = t1 and first_after(server_out[s], t1[1])
        t3 = t2 and first_after(client_in[fd], t2[1])
        if not t3 or t3[0] - start > 100:  # lost in the trace: skip it
            continue
        steps['to the server'].append(t1[0] - end)
        steps['in the server'].append(t2[1] - t1[0])
        steps['back'].append(t3[1] - t2[1])
        steps['in all'].append(t3[1] - start)
    return steps


def main():
    calls = read_trace(sys.argv[1])
    print(f"{'':10} {'step':15} {'p50 us':>8} {'p90 us':>8} {'p99 us':>8}   frames")
    for server in SERVERS:
        steps = split(calls, server)
        if not steps:
            continue
        for name, values in steps.items():
            print(f"{server:10} {name:15} {percentile(values, .5):8.0f} {percentile(values, .9):8.0f} "
                  f"{percentile(values, .99):8.0f}   {len(values)}")


if __name__ == '__main__':
    main()

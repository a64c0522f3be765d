#!/usr/bin/python3
"""The pandas side of the import benchmark: read_csv of the data table plus
the grouping the import does (trees in first-seen order, rows ordered by the
ring column inside each tree, the range of each numeric role). Prints the
seconds of each run, one a line.

Usage: import_pandas.py FILE RUNS
"""

import sys
import time

import pandas


def main():
    path, runs = sys.argv[1], int(sys.argv[2])
    for _ in range(runs):
        start = time.perf_counter()
        table = pandas.read_csv(path)
        tree = table.groupby("tree", sort=False).ngroup()
        order = table.assign(_tree=tree).sort_values(["_tree", "ring"], kind="stable").index
        ranges = table[["v1", "v2", "v3"]].agg(["min", "max"])
        seconds = time.perf_counter() - start
        assert len(order) == len(table) and ranges.shape == (2, 3)
        print(seconds, flush=True)


if __name__ == "__main__":
    main()

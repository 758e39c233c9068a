#!/usr/bin/python3
"""Compares the forest classifier of VexoCLVigraRandomForest with Debian's scikit-learn.

For 2 and 3 classes, scikit-learn's make_classification (fixed seed) makes 300,000 rows of 20
features, 10 of them informative; both forests train on the first 200,000 rows and predict the
other 100,000, with 100 trees, depth 20, minimum split size 5, the square root of the feature count
tried per node, 0.6 of the rows per tree drawn with replacement, and 8 threads. Prints the median of
three runs of training and prediction time and the held-out accuracy as a Markdown table.

    /usr/bin/python3 bench/forestbenchmark.py build-bench/bin/VexoForestBenchmark

Needs python3-sklearn (scripts/install-deps.sh installs it).
"""

import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from sklearn.datasets import make_classification
from sklearn.ensemble import RandomForestClassifier

ROWS = 300_000
TRAIN_ROWS = 200_000
FEATURES = 20
INFORMATIVE = 10
REPETITIONS = 3
SEED = 20240601


def write(path, features, labels):
    """Rows and columns as int64, the features column by column, the labels as int32."""
    with open(path, "wb") as file:
        file.write(np.array(features.shape, dtype="<i8").tobytes())
        file.write(np.asarray(features, dtype="<f8").tobytes(order="F"))
        file.write(np.asarray(labels, dtype="<i4").tobytes())


def run_sklearn(train_x, train_y, test_x, test_y):
    runs = []
    for repetition in range(REPETITIONS):
        forest = RandomForestClassifier(n_estimators=100, max_depth=20, min_samples_split=5, max_features="sqrt",
                                        bootstrap=True, max_samples=0.6, n_jobs=8, random_state=repetition)
        start = time.perf_counter()
        forest.fit(train_x, train_y)
        train_seconds = time.perf_counter() - start
        start = time.perf_counter()
        predicted = forest.predict(test_x)
        predict_seconds = time.perf_counter() - start
        runs.append((train_seconds, predict_seconds, float(np.mean(predicted == test_y))))
    return runs


def run_vexo(program, train_path, test_path):
    output = subprocess.run([program, str(train_path), str(test_path), str(REPETITIONS)], check=True, capture_output=True,
                            text=True).stdout
    runs = []
    for line in output.splitlines():
        fields = line.split()
        runs.append((float(fields[1]), float(fields[3]), float(fields[5])))
    return runs


def median(runs, index):
    return statistics.median(run[index] for run in runs)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: forestbenchmark.py PATH/TO/VexoForestBenchmark")
    program = sys.argv[1]
    print("| classes | forest | train (s) | predict (s) | held-out accuracy |")
    print("| --- | --- | --- | --- | --- |")
    with tempfile.TemporaryDirectory(prefix="vexo-forest-bench-") as folder:
        for classes in (2, 3):
            features, labels = make_classification(n_samples=ROWS, n_features=FEATURES, n_informative=INFORMATIVE,
                                                   n_classes=classes, random_state=SEED)
            train_x, test_x = features[:TRAIN_ROWS], features[TRAIN_ROWS:]
            train_y, test_y = labels[:TRAIN_ROWS], labels[TRAIN_ROWS:]
            train_path = Path(folder) / "train.bin"
            test_path = Path(folder) / "test.bin"
            write(train_path, train_x, train_y)
            write(test_path, test_x, test_y)
            results = {"VexoCLVigraRandomForest": run_vexo(program, train_path, test_path),
                       "scikit-learn": run_sklearn(train_x, train_y, test_x, test_y)}
            vexo = results["VexoCLVigraRandomForest"]
            for name, runs in results.items():
                ratio = "" if runs is vexo else " (%.2fx / %.2fx)" % (median(vexo, 0) / median(runs, 0),
                                                                      median(vexo, 1) / median(runs, 1))
                print("| %d | %s%s | %.2f | %.3f | %.2f %% |" % (classes, name, ratio, median(runs, 0), median(runs, 1),
                                                                  100.0 * median(runs, 2)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()

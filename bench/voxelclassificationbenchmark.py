#!/usr/bin/python3
"""Compares the collection classification programs with a numpy and scikit-learn yardstick.

Writes two cases of 128^3 voxels as raw NRRD files with a data-collection file: 10 float features
(one mean per class plus noise), 3 classes in nested shells, a training label item TRAIN on a random
2 % of case 1, a test mask TEST (an ellipsoid of about half of case 2), the true labels GTV of case 2,
and LABEL, which holds case 1's training labels and case 2's true labels inside the ellipsoid.

Then, alternating, three times each, with 8 threads:
  - VexoCLVoxelClassification (100 trees, depth 20, minimum split size 5, 0.6 of the rows per tree
    drawn with replacement) as a whole process, and the yardstick doing the same steps with numpy
    and scikit-learn's RandomForestClassifier (same settings, 8 jobs): read the images, build the
    matrices, train, save the forest, predict, write the label and probability images and the
    collection file, append the Dice of each class; timed from its first read to its last write;
  - VexoCLSimpleVoxelClassification (-f 100 -d 20, label item LABEL), which also writes every item
    of case 2, and the yardstick writing the same items.
Prints the medians of wall time and peak memory (MiB) of each side and their ratios, the phases of the
timing file the program wrote, and what a run must hold (images as double, matrices,
probabilities) as a Markdown table.

    /usr/bin/python3 bench/voxelclassificationbenchmark.py build/bin [WORK FOLDER]

Needs python3-sklearn (scripts/install-deps.sh installs it); not run by the tests.
"""

import gzip
import os
import pickle
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from sklearn.ensemble import RandomForestClassifier

SIZE = 128
FEATURES = 10
CLASSES = 3
TRAIN_FRACTION = 0.02
REPETITIONS = 3
THREADS = 8
SEED = 20240611
FEATURE_NAMES = ["F%d" % k for k in range(FEATURES)]


# ---- the data set ---------------------------------------------------------------------------------

def nrrd_header(dtype, compressed=False):
    kind = {np.dtype("float32"): "float", np.dtype("float64"): "double", np.dtype("uint8"): "unsigned char"}[np.dtype(dtype)]
    return ("NRRD0004\ntype: %s\ndimension: 3\nsizes: %d %d %d\nspacings: 1 1 1\nencoding: %s\nendian: little\n\n"
            % (kind, SIZE, SIZE, SIZE, "gzip" if compressed else "raw")).encode()


def write_nrrd(path, volume, compressed=False):
    """The volume (z, y, x) with x fastest, raw or gzip-compressed at level 2, the level of ITK's NRRD
    writer, which the programs use."""
    data = np.ascontiguousarray(volume).astype(volume.dtype.newbyteorder("<"), copy=False).tobytes()
    with open(path, "wb") as file:
        file.write(nrrd_header(volume.dtype, compressed))
        file.write(gzip.compress(data, compresslevel=2) if compressed else data)


def read_nrrd(path):
    """A raw NRRD file written by write_nrrd."""
    with open(path, "rb") as file:
        text = file.read(4096)
    header_end = text.index(b"\n\n") + 2
    header = text[:header_end].decode()
    dtype = {"float": "<f4", "double": "<f8", "unsigned char": "u1"}[header.split("type: ")[1].split("\n")[0]]
    return np.fromfile(path, dtype=dtype, offset=header_end).reshape((SIZE, SIZE, SIZE))


def make_data(folder):
    """Writes the images of both cases and the collection file; returns the true labels of case 2."""
    rng = np.random.default_rng(SEED)
    means = rng.normal(0.0, 1.0, size=(CLASSES, FEATURES)).astype(np.float32)
    z, y, x = np.meshgrid(*(np.linspace(-1.0, 1.0, SIZE, dtype=np.float32),) * 3, indexing="ij")
    for case in ("case1", "case2"):
        (folder / case).mkdir(parents=True, exist_ok=True)
        # nested shells, their borders waved so that no single threshold finds them
        radius = np.sqrt(x * x + y * y + z * z) + 0.08 * np.sin(5.0 * x) * np.cos(4.0 * y)
        labels = np.where(radius < 0.45, 3, np.where(radius < 0.8, 2, 1)).astype(np.uint8)
        for k, name in enumerate(FEATURE_NAMES):
            noise = rng.normal(0.0, 1.6, size=labels.shape).astype(np.float32)
            write_nrrd(folder / case / (name + ".nrrd"), means[labels - 1, k] + noise)
        ellipsoid = (x / 0.99) ** 2 + (y / 0.985) ** 2 + (z / 0.98) ** 2 <= 1.0
        if case == "case1":
            chosen = rng.random(labels.shape) < TRAIN_FRACTION
            train = np.where(chosen, labels, 0).astype(np.uint8)
            write_nrrd(folder / case / "TRAIN.nrrd", train)
            write_nrrd(folder / case / "LABEL.nrrd", train)
        else:
            write_nrrd(folder / case / "TEST.nrrd", ellipsoid.astype(np.uint8))
            write_nrrd(folder / case / "GTV.nrrd", labels)
            write_nrrd(folder / case / "LABEL.nrrd", np.where(ellipsoid, labels, 0).astype(np.uint8))
    items = {"case1": FEATURE_NAMES + ["TRAIN", "LABEL"], "case2": FEATURE_NAMES + ["TEST", "GTV", "LABEL"]}
    with open(folder / "coll.xml", "w") as file:
        file.write('<col name="bench" >\n')
        for case, names in items.items():
            file.write('  <subcol name="%s" filepath="" id="%s" >\n  <data name="%s" filepath="" id="%s" >\n' % (case, case, case, case))
            for name in names:
                file.write('    <item name="%s" filepath="" link="%s/%s.nrrd" />\n' % (name, case, name))
            file.write("  </data>\n  </subcol>\n")
        file.write("</col>\n")


def configuration(folder):
    text = """[General]
Patient Collection = coll.xml
Forest Path = out/model.forest
Output Folder = out/result
{Training Group}
case1
{Test Group}
case2
{Modalities}
%s
{Output Filter}
RESULT
prob0
prob1
prob2
[Data]
Training Mask = TRAIN
Complete Training Mask = TRAIN
Test Mask = TEST
Result Mask = RESULT
Result Propability = prob
[Forest]
File to write data to = unused
Number of Trees = 100
Maximum Tree Depth = 20
Minimum split node size = 5
Samples per Tree = 0.6
Sample with replacement = 1
Precision = 0
Weight Lambda = 1
[Evaluation]
Statistic output file = out/stats.txt
Statistic short output file = out/short.csv
Index for short file = bench
{LabelsA}
1
{LabelsB}
2
""" % "\n".join(FEATURE_NAMES)
    (folder / "run.ini").write_text(text)


# ---- the yardstick --------------------------------------------------------------------------------

def yardstick(folder, mode):
    """The steps of the program with numpy and scikit-learn; prints its seconds from first read to
    last write. mode "config": TRAIN / TEST as VexoCLVoxelClassification; "simple": LABEL as
    VexoCLSimpleVoxelClassification, writing every item of case 2."""
    folder = Path(folder)
    output = folder / ("yard-" + mode)
    output.mkdir(exist_ok=True)
    start = time.perf_counter()
    train_name, test_name = ("TRAIN", "TEST") if mode == "config" else ("LABEL", "LABEL")
    case1 = [read_nrrd(folder / "case1" / (name + ".nrrd")) for name in FEATURE_NAMES]
    train_labels = read_nrrd(folder / "case1" / (train_name + ".nrrd"))
    case2 = [read_nrrd(folder / "case2" / (name + ".nrrd")) for name in FEATURE_NAMES]
    test_mask = read_nrrd(folder / "case2" / (test_name + ".nrrd")) != 0
    gold = read_nrrd(folder / "case2" / "GTV.nrrd")
    train_where = train_labels != 0
    x_train = np.stack([image[train_where] for image in case1], axis=1)
    y_train = train_labels[train_where]
    x_test = np.stack([image[test_mask] for image in case2], axis=1)

    forest = RandomForestClassifier(n_estimators=100, max_depth=20, min_samples_split=5, max_features="sqrt", bootstrap=True,
                                    max_samples=0.6, n_jobs=THREADS)
    forest.fit(x_train, y_train)
    if mode == "config":
        with open(output / "model.pickle", "wb") as file:
            pickle.dump(forest, file, protocol=pickle.HIGHEST_PROTOCOL)
    probabilities = forest.predict_proba(x_test)
    predicted = forest.classes_[np.argmax(probabilities, axis=1)].astype(np.uint8)

    result = np.zeros(test_mask.shape, dtype=np.uint8)
    result[test_mask] = predicted
    write_nrrd(output / "RESULT.nrrd", result, compressed=True)
    names = ["RESULT"]
    for c in range(probabilities.shape[1] if mode == "config" else 2):
        image = np.zeros(test_mask.shape, dtype=np.float64)
        image[test_mask] = probabilities[:, c]
        write_nrrd(output / ("prob%d.nrrd" % c), image, compressed=True)
        names.append("prob%d" % c)
    if mode == "simple":
        for name, image in zip(FEATURE_NAMES, case2):
            write_nrrd(output / (name + ".nrrd"), image, compressed=True)
        write_nrrd(output / "LABEL.nrrd", np.where(test_mask, gold, 0).astype(np.uint8), compressed=True)
        names += FEATURE_NAMES + ["LABEL"]
    with open(output / "result_collection.xml", "w") as file:
        file.write('<col name="bench" >\n  <subcol name="case2" filepath="" id="Col0" >\n  <data name="case2" filepath="" id="Data0" >\n')
        for name in names:
            file.write('    <item name="%s" filepath="" link="%s.nrrd" />\n' % (name, name))
        file.write("  </data>\n  </subcol>\n</col>\n")
    if mode == "config":
        truth = gold[test_mask]
        dice = [2.0 * np.sum((predicted == c) & (truth == c)) / max(1, np.sum(predicted == c) + np.sum(truth == c))
                for c in range(1, CLASSES + 1)]
        with open(output / "stats.txt", "a") as file:
            file.write(";".join("%.5f" % d for d in dice) + "\n")
    print("%.3f" % (time.perf_counter() - start))


# ---- running both sides ---------------------------------------------------------------------------

def run_measured(command, folder, env=None):
    """Wall seconds, standard output and peak resident memory (MB) of one process."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        process = subprocess.Popen(command, cwd=folder, env=env, stdout=out, stderr=err)
        # wait4 gives the child's own peak memory, where Popen.wait would lose it
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        if process.returncode != 0:
            sys.exit("%s failed (%s):\n%s" % (command[0], process.returncode, err.read().decode(errors="replace")[-3000:]))
        return seconds, out.read().decode(errors="replace"), usage.ru_maxrss / 1024.0


def must_hold(folder):
    """Bytes a run has to hold: both cases' images as double, the masks, the matrices and the
    probabilities."""
    voxels = SIZE ** 3
    train_rows = int(np.count_nonzero(read_nrrd(folder / "case1" / "TRAIN.nrrd")))
    test_rows = int(np.count_nonzero(read_nrrd(folder / "case2" / "TEST.nrrd")))
    images = 2 * FEATURES * voxels * 8 + 4 * voxels
    matrices = (train_rows + test_rows) * FEATURES * 8 + train_rows * 4 + test_rows * 4
    probabilities = test_rows * CLASSES * 8
    return images + matrices + probabilities, train_rows, test_rows


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: voxelclassificationbenchmark.py BUILD/bin [WORK FOLDER]")
    programs = Path(sys.argv[1]).resolve()
    work = Path(sys.argv[2]) if len(sys.argv) == 3 else Path(tempfile.mkdtemp(prefix="vexo-classification-bench-"))
    work.mkdir(parents=True, exist_ok=True)
    make_data(work)
    configuration(work)
    hold, train_rows, test_rows = must_hold(work)
    env = dict(os.environ, ITK_GLOBAL_DEFAULT_NUMBER_OF_THREADS=str(THREADS))
    this = Path(__file__).resolve()

    load_before = os.getloadavg()
    results = {name: [] for name in ("config", "config-yardstick", "simple", "simple-yardstick")}
    phases = ""
    for repetition in range(REPETITIONS):
        for path in ("out", "out-simple"):
            shutil.rmtree(work / path, ignore_errors=True)
        (work / "out").mkdir()
        seconds, _, memory = run_measured([str(programs / "VexoCLVoxelClassification"), "run.ini"], work, env)
        results["config"].append((seconds, memory))
        phases = (work / "out" / "stats.txt.timing").read_text().strip()
        _, out, memory = run_measured([sys.executable, str(this), "--yardstick", str(work), "config"], work)
        results["config-yardstick"].append((float(out.split()[-1]), memory))
        seconds, _, memory = run_measured([str(programs / "VexoCLSimpleVoxelClassification"), "-l", "coll.xml", "-c", "case1", "-t",
                                           "case2", "-b", ",".join(FEATURE_NAMES), "-m", "LABEL", "-o", "out-simple", "-f", "100",
                                           "-d", "20"], work, env)
        results["simple"].append((seconds, memory))
        _, out, memory = run_measured([sys.executable, str(this), "--yardstick", str(work), "simple"], work)
        results["simple-yardstick"].append((float(out.split()[-1]), memory))

    def median(name, index):
        return statistics.median(entry[index] for entry in results[name])

    print("rows: %d training, %d test; a run must hold %.0f MiB; load average %.1f before, %.1f after"
          % (train_rows, test_rows, hold / 2 ** 20, load_before[0], os.getloadavg()[0]))
    print()
    print("| run | wall time (s) | peak memory (MiB) | time ratio | memory ratio |")
    print("| --- | --- | --- | --- | --- |")
    for program, yard in (("config", "config-yardstick"), ("simple", "simple-yardstick")):
        print("| %s | %.2f | %.0f | %.2f | %.2f |" % (program, median(program, 0), median(program, 1),
                                                        median(program, 0) / median(yard, 0), median(program, 1) / median(yard, 1)))
        print("| %s | %.2f | %.0f | | |" % (yard, median(yard, 0), median(yard, 1)))
    print()
    print("Timing file of the last VexoCLVoxelClassification run (read; train and save; predict and store; write and statistics):")
    print(phases)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--yardstick":
        yardstick(sys.argv[2], sys.argv[3])
    else:
        main()

#!/usr/bin/python3
"""The image-folder classification programs against Debian's scikit-learn, run as a user runs them.

Writes raw NRRD inputs (fixed seed) and then, alternating the two sides run by run, times each
program as a whole process beside a scikit-learn yardstick, each in a process of its own; prints the
median wall time and the median peak resident memory (from /usr/bin/time) of each side and their
ratios as Markdown tables.

  VexoRandomForestTraining: a 128^3 folder of 10 float features and a 3-label class mask over a
    quarter of the volume, -tc 50. The yardstick reads the same files with numpy, fits and predicts
    the same rows with RandomForestClassifier (50 trees, depth 50, minimum split 2, square root of the
    columns per node, 0.6 of the rows per tree drawn with replacement, 8 jobs) and writes the three
    probability volumes; it is timed from its first read to its last write.
  VexoNativeHeadCTSegmentation: four 256x256x64 cases (project files of a CT and a label image), and
    VexoManualSegmentationEvaluation: a 128x128x32 image with point sets of 6, 4 and 3 points. Their
    yardsticks do the forest work alone: a plan of the same numbers of rows and columns with the
    forests' settings (100 trees, depth 20, minimum split 5, 0.6 of the rows per tree for the head
    CT: one training on 45000 rows of 2 columns, a prediction of every labelled voxel of each case;
    40 trees and 0.66 for the evaluation: 20 repetitions of 5 steps, each a training on the placed
    points' rows and a prediction of every mask voxel, 18 columns), on matrices written beforehand,
    timed from the first fit to the last prediction. The same plan is run with the suite's own
    forest (VexoForestWorkBenchmark, built with the bench preset); the program's wall time minus
    that is its time outside the forest.

  python3 bench/imagefolderclassificationbenchmark.py [--bin build/bin] [--bench-bin build-bench/bin]
                                                      [--work DIR] [--runs 3] [--threads 8]
                                                      [--only training|headct|evaluation]

Needs python3-sklearn (scripts/install-deps.sh installs it). Not run by CI.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

import numpy as np

SEED = 20240917

TRAINING_SIZE = 128
TRAINING_FEATURES = 10
TRAINING_TREES = 50

HEADCT_SHAPE = (64, 256, 256)  # z, y, x
HEADCT_CASES = 4
HEADCT_ROWS = 45000

EVALUATION_SHAPE = (32, 128, 128)
EVALUATION_POINTS = (6, 4, 3)  # CSF, LES, BRA
EVALUATION_REPETITIONS = 20

# Class means of the synthetic intensities: background, CSF (labels 1-3), LES (4), BRA (5, 6).
CLASS_MEANS = {0: 0.0, 1: 13.9, 2: 13.9, 3: 13.9, 4: 59.0, 5: 32.0, 6: 32.0}
MERGED = np.array([0, 1, 1, 1, 2, 3, 3])  # by label

NRRD_TYPES = {np.dtype("<f4"): "float", np.dtype("<f8"): "double", np.dtype("<i2"): "short", np.dtype("u1"): "uchar"}


# --- files -------------------------------------------------------------------------------------

def write_nrrd(path, volume):
    """A raw little-endian NRRD of a (z, y, x) array, 1 mm voxels at the origin."""
    volume = np.ascontiguousarray(volume)
    dtype = volume.dtype.newbyteorder("<") if volume.dtype.itemsize > 1 else volume.dtype
    header = ("NRRD0004\ntype: %s\ndimension: 3\nspace: left-posterior-superior\nsizes: %d %d %d\n"
              "space directions: (1,0,0) (0,1,0) (0,0,1)\nkinds: domain domain domain\nendian: little\n"
              "encoding: raw\nspace origin: (0,0,0)\n\n") % (NRRD_TYPES[dtype], volume.shape[2], volume.shape[1], volume.shape[0])
    with open(path, "wb") as file:
        file.write(header.encode("ascii"))
        file.write(volume.astype(dtype, copy=False).tobytes())


def read_nrrd(path):
    """A raw NRRD as written by write_nrrd or by the programs (ITK's writer), as a (z, y, x) array."""
    data = Path(path).read_bytes()
    end = data.index(b"\n\n")
    fields = {}
    for line in data[:end].decode("ascii").splitlines()[1:]:
        if ":" in line and not line.startswith("#"):
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
    types = {"float": "<f4", "double": "<f8", "short": "<i2", "uchar": "u1", "int": "<i4", "unsigned char": "u1",
             "signed short": "<i2", "short int": "<i2", "unsigned short": "<u2", "unsigned int": "<u4"}
    sizes = [int(s) for s in fields["sizes"].split()]
    if fields.get("encoding", "raw") != "raw":
        raise ValueError(f"{path}: only raw NRRD is read here")
    return np.frombuffer(data[end + 2:], dtype=types[fields["type"]]).reshape(sizes[::-1])


def write_matrix(path, features, labels=None):
    """Rows and columns as int64, the features column by column, the labels as int32 (zeros when
    none): the format of forestbenchmark.py, read by VexoForestWorkBenchmark."""
    features = np.asarray(features, dtype="<f8")
    labels = np.zeros(features.shape[0], dtype="<i4") if labels is None else np.asarray(labels, dtype="<i4")
    with open(path, "wb") as file:
        file.write(np.array(features.shape, dtype="<i8").tobytes())
        file.write(features.tobytes(order="F"))
        file.write(labels.tobytes())


def read_matrix(path):
    data = Path(path).read_bytes()
    rows, columns = np.frombuffer(data[:16], dtype="<i8")
    features = np.frombuffer(data[16:16 + 8 * rows * columns], dtype="<f8").reshape((columns, rows)).T
    labels = np.frombuffer(data[16 + 8 * rows * columns:], dtype="<i4")
    return features, labels


def write_project(path, members):
    with open(path, "w") as file:
        file.write('<?xml version="1.0" encoding="UTF-8"?>\n<project version="1">\n')
        for member in members:
            file.write(f'  <member file="{member}"/>\n')
        file.write("</project>\n")


def write_point_set(path, points):
    with open(path, "w") as file:
        file.write('<?xml version="1.0" encoding="UTF-8"?>\n<pointset version="1">\n  <timestep>\n')
        for identifier, (x, y, z) in enumerate(points):
            file.write(f'    <point id="{identifier}" x="{x}" y="{y}" z="{z}"/>\n')
        file.write("  </timestep>\n</pointset>\n")


# --- synthetic volumes -------------------------------------------------------------------------

def head_labels(shape, rng):
    """Labels 0..6 of a head-like phantom: an ellipsoid of brain (5, 6) with ventricles (1, 2, 3) and
    lesions (4); 0 outside."""
    z, y, x = np.meshgrid(*(np.linspace(-1.0, 1.0, n) for n in shape), indexing="ij")
    labels = np.zeros(shape, dtype=np.uint8)
    head = (x / 0.9) ** 2 + (y / 0.8) ** 2 + (z / 1.1) ** 2 < 1.0
    labels[head] = 6
    labels[head & (x > 0.2)] = 5
    for label, (cx, cy, cz, r) in zip((1, 2, 3), ((-0.2, 0.0, 0.0, 0.18), (0.2, 0.0, 0.0, 0.15), (0.0, 0.3, 0.2, 0.1))):
        labels[(x - cx) ** 2 + (y - cy) ** 2 + ((z - cz) / 2) ** 2 < r * r] = label
    for _ in range(6):
        cx, cy, cz = rng.uniform(-0.5, 0.5, 3)
        labels[(x - cx) ** 2 + (y - cy) ** 2 + ((z - cz) / 2) ** 2 < 0.07 ** 2] = 4
    return labels


def intensities(labels, rng, noise):
    means = np.zeros(7, dtype=np.float64)
    for label, mean in CLASS_MEANS.items():
        means[label] = mean
    return means[labels] + rng.normal(0.0, noise, labels.shape)


def prepare_training(folder, rng):
    shape = (TRAINING_SIZE,) * 3
    labels = np.zeros(shape, dtype=np.uint8)
    z, y, x = np.meshgrid(*(np.arange(n) for n in shape), indexing="ij")
    quarter = z < TRAINING_SIZE // 4
    labels[quarter] = 1 + ((x[quarter] // 24 + y[quarter] // 24 + z[quarter] // 8) % 3)
    (folder / "in").mkdir(parents=True, exist_ok=True)
    for feature in range(TRAINING_FEATURES):
        means = rng.normal(0.0, 1.0, 4)
        volume = means[labels] + rng.normal(0.0, 1.5, shape)
        write_nrrd(folder / "in" / f"f{feature:02d}.nrrd", volume.astype("<f4"))
    write_nrrd(folder / "mask.nrrd", labels)


def prepare_headct(folder, rng):
    (folder / "in").mkdir(parents=True, exist_ok=True)
    train_rows, predict_rows = [], []
    per_case = HEADCT_ROWS // HEADCT_CASES
    for case in range(1, HEADCT_CASES + 1):
        labels = head_labels(HEADCT_SHAPE, rng)
        ct = intensities(labels, rng, 6.0).astype("<i2")
        write_nrrd(folder / "in" / f"c{case}_ct.nrrd", ct)
        write_nrrd(folder / "in" / f"c{case}_labels.nrrd", labels)
        write_project(folder / "in" / f"c{case}.vexo", [f"c{case}_ct.nrrd", f"c{case}_labels.nrrd"])
        # The yardstick's rows: the CT value and a Gaussian likelihood of it, at labelled voxels.
        labelled = labels > 0
        values = ct[labelled].astype(np.float64)
        features = np.column_stack([values, np.exp(-(values - 13.9) ** 2 / (2 * 8.3 ** 2)) / (np.sqrt(2 * np.pi) * 8.3)])
        classes = MERGED[labels[labelled]]
        chosen = rng.choice(len(values), per_case, replace=False)
        train_rows.append((features[chosen], classes[chosen]))
        predict_rows.append(features)
    forest = folder / "forest"
    forest.mkdir()
    write_matrix(forest / "train.bin", np.vstack([r[0] for r in train_rows]), np.concatenate([r[1] for r in train_rows]))
    plan = ["forest 100 0.6", f"train {forest / 'train.bin'}"]
    for case, rows in enumerate(predict_rows):
        write_matrix(forest / f"predict{case}.bin", rows)
        plan.append(f"predict {forest / f'predict{case}.bin'}")
    (folder / "plan.txt").write_text("\n".join(plan) + "\n")


def prepare_evaluation(folder, rng):
    (folder / "in").mkdir(parents=True, exist_ok=True)
    labels = head_labels(EVALUATION_SHAPE, rng)
    raw = intensities(labels, rng, 4.0).astype("<f4")
    write_nrrd(folder / "in" / "raw.nrrd", raw)
    write_nrrd(folder / "in" / "mask.nrrd", labels)
    write_project(folder / "in" / "data.vexo", ["raw.nrrd", "mask.nrrd"])
    merged = MERGED[labels]
    for name, label, count in zip(("csf", "les", "bra"), (1, 2, 3), EVALUATION_POINTS):
        candidates = np.argwhere(merged == label)
        chosen = candidates[rng.choice(len(candidates), count, replace=False)]
        write_point_set(folder / "in" / f"{name}.mps", [(int(x), int(y), int(z)) for z, y, x in chosen])
    # The yardstick's matrix: 18 columns per mask voxel from the raw image and its neighbours.
    mask = merged > 0
    columns = [raw]
    for axis in range(3):
        for shift in (-1, 1):
            columns.append(np.roll(raw, shift, axis=axis))
    while len(columns) < 18:
        columns.append(columns[len(columns) % 7] * (1.0 + 0.1 * len(columns)))
    features = np.column_stack([c[mask].astype(np.float64) for c in columns])
    classes = merged[mask]
    forest = folder / "forest"
    forest.mkdir()
    write_matrix(forest / "features.bin", features)
    groups = [rng.choice(np.flatnonzero(classes == label), count, replace=False) for label, count in zip((1, 2, 3), EVALUATION_POINTS)]
    plan = []
    for repetition in range(EVALUATION_REPETITIONS):
        remaining = [list(rng.permutation(group)) for group in groups]
        placed = [[r.pop()] for r in remaining]
        step = 0
        while any(remaining):
            rows = np.concatenate([np.array(p) for p in placed])
            name = forest / f"train{repetition}_{step}.bin"
            write_matrix(name, features[rows], classes[rows])
            plan += ["forest 40 0.66", f"train {name}", f"predict {forest / 'features.bin'}"]
            for group, r in zip(placed, remaining):
                if r:
                    group.append(r.pop())
            step += 1
    (folder / "plan.txt").write_text("\n".join(plan) + "\n")


# --- yardsticks (each runs in a process of its own) --------------------------------------------

def yardstick_training(work, threads):
    from sklearn.ensemble import RandomForestClassifier
    start = time.perf_counter()
    mask = read_nrrd(work / "mask.nrrd")
    under = mask > 0
    files = sorted((work / "in").glob("*.nrrd"), key=lambda p: p.name.lower())
    x = np.column_stack([read_nrrd(f)[under].astype(np.float64) for f in files])
    y = mask[under]
    forest = RandomForestClassifier(n_estimators=TRAINING_TREES, max_depth=50, min_samples_split=2, max_features="sqrt",
                                    bootstrap=True, max_samples=0.6, n_jobs=threads)
    forest.fit(x, y)
    probabilities = forest.predict_proba(x)
    out = work / "yardstick-out"
    out.mkdir(exist_ok=True)
    for k in range(3):
        volume = np.zeros(mask.shape, dtype="<f8")
        volume[under] = probabilities[:, k]
        write_nrrd(out / f"probs_{k + 1}.nrrd", volume)
    return time.perf_counter() - start


def yardstick_plan(work, threads):
    """The forest work of the plan with scikit-learn; the files are read before the clock starts."""
    from sklearn.ensemble import RandomForestClassifier
    plan = [line.split() for line in (work / "plan.txt").read_text().splitlines()]
    data = {fields[1]: read_matrix(fields[1]) for fields in plan if fields[0] != "forest"}
    start = time.perf_counter()
    forest = None
    for fields in plan:
        if fields[0] == "forest":
            forest = RandomForestClassifier(n_estimators=int(fields[1]), max_depth=20, min_samples_split=5, max_features="sqrt",
                                            bootstrap=True, max_samples=float(fields[2]), n_jobs=threads)
        elif fields[0] == "train":
            forest.fit(*data[fields[1]])
        else:
            forest.predict(data[fields[1]][0])
    return time.perf_counter() - start


YARDSTICKS = {"training": yardstick_training, "headct": yardstick_plan, "evaluation": yardstick_plan}


# --- runs --------------------------------------------------------------------------------------

def timed(command, env, cwd):
    """Wall seconds, peak resident MiB and standard output of one process."""
    report = Path(cwd) / "peak.txt"
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + command, env=env, cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(map(str, command))} failed ({done.returncode}): {done.stderr.decode(errors='replace')[-2000:]}")
    return seconds, int(report.read_text().split()[-1]) / 1024.0, done.stdout.decode(errors="replace")


def program_command(case, binary, work):
    if case == "training":
        return [binary / "VexoRandomForestTraining", "-i", work / "in", "-o", work / "out", "-m", work / "mask.nrrd",
                "-tc", str(TRAINING_TREES)]
    if case == "headct":
        return [binary / "VexoNativeHeadCTSegmentation", "-i", work / "in", "-o", work / "out"]
    return [binary / "VexoManualSegmentationEvaluation", "-i", work / "in", "-o", work / "out", "-d", "data.vexo",
            "-csf", "csf.mps", "-les", "les.mps", "-bra", "bra.mps"]


def measure(case, binary, bench_binary, work, runs, threads):
    env = dict(os.environ, ITK_GLOBAL_DEFAULT_NUMBER_OF_THREADS=str(threads), OMP_NUM_THREADS=str(threads))
    program, yardstick, suite_forest = [], [], []
    forest_work = bench_binary / "VexoForestWorkBenchmark"
    for index in range(runs):
        sides = ["program", "yardstick"] + (["suite forest"] if case != "training" and forest_work.exists() else [])
        if index % 2:
            sides.reverse()
        for side in sides:
            if side == "program":
                if (work / "out").exists():
                    shutil.rmtree(work / "out")
                (work / "out").mkdir()
                seconds, mib, _ = timed([str(c) for c in program_command(case, binary, work)], env, work)
                program.append((seconds, mib))
            elif side == "yardstick":
                _, mib, out = timed([sys.executable, __file__, "--yardstick", case, "--work", str(work), "--threads", str(threads)], env,
                                    work)
                yardstick.append((float(out.split()[-1]), mib))
            else:
                _, _, out = timed([str(forest_work), str(work / "plan.txt"), str(threads)], env, work)
                suite_forest.append(float(out.split()[-1]))
    return ((statistics.median(s for s, _ in program), statistics.median(m for _, m in program)),
            (statistics.median(s for s, _ in yardstick), statistics.median(m for _, m in yardstick)),
            statistics.median(suite_forest) if suite_forest else None)


PREPARE = {"training": prepare_training, "headct": prepare_headct, "evaluation": prepare_evaluation}
LABELS = {"training": "`VexoRandomForestTraining -tc 50`, 128^3, 10 features",
          "headct": "`VexoNativeHeadCTSegmentation`, 4 cases of 256x256x64",
          "evaluation": "`VexoManualSegmentationEvaluation`, 128x128x32, 6/4/3 points"}


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", type=Path, default=root / "build" / "bin")
    parser.add_argument("--bench-bin", type=Path, default=root / "build-bench" / "bin",
                        help="where VexoForestWorkBenchmark lies (cmake --preset bench)")
    parser.add_argument("--work", type=Path, default=root / "build" / "imagefolderclassificationbenchmark")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--only", choices=sorted(PREPARE))
    parser.add_argument("--yardstick", choices=sorted(YARDSTICKS), help=argparse.SUPPRESS)
    arguments = parser.parse_args()

    if arguments.yardstick:
        print("%.6f" % YARDSTICKS[arguments.yardstick](arguments.work, arguments.threads))
        return

    cases = [arguments.only] if arguments.only else ["training", "headct", "evaluation"]
    print(f"{os.uname().nodename}, {os.cpu_count()} CPUs, load average before: {os.getloadavg()[0]:.2f}; "
          f"{arguments.threads} threads, medians of {arguments.runs} runs\n")
    print("| program and input | wall s, program / yardstick | time ratio | peak MiB, program / yardstick | memory ratio |")
    print("|---|---|---|---|---|")
    estimates = []
    for case in cases:
        work = (arguments.work / case).resolve()
        if not (work / "ready").exists():
            if work.exists():
                shutil.rmtree(work)
            work.mkdir(parents=True)
            print(f"writing the inputs of {case} into {work}", file=sys.stderr)
            PREPARE[case](work, np.random.RandomState(SEED))
            (work / "ready").touch()
        (program, program_mib), (yardstick, yardstick_mib), suite_forest = measure(
            case, arguments.bin.resolve(), arguments.bench_bin.resolve(), work, arguments.runs, arguments.threads)
        print(f"| {LABELS[case]} | {program:.2f} / {yardstick:.2f} | {program / yardstick:.2f} | "
              f"{program_mib:.0f} / {yardstick_mib:.0f} | {program_mib / yardstick_mib:.2f} |")
        sys.stdout.flush()
        if suite_forest is not None:
            estimates.append((case, program, yardstick, suite_forest))
    if estimates:
        print("\n| program | wall s | forest work alone, scikit-learn / suite, s | outside the forest, s |")
        print("|---|---|---|---|")
        for case, program, yardstick, suite_forest in estimates:
            print(f"| {LABELS[case]} | {program:.2f} | {yardstick:.2f} / {suite_forest:.2f} | {program - suite_forest:.2f} |")
    print(f"\nload average after: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()

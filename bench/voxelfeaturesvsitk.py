#!/usr/bin/env python3
"""VexoCLVoxelFeatures against VexoBareItkVoxelFeatures, run as a user runs them.

Each run is a whole process into an empty output folder; the two programs alternate run by run,
and the table gives the median wall time and the median peak resident memory (the child's
from /usr/bin/time) of each, for every option alone and for all of them together, on Debian's sample MR
volume and on a 256^3 float volume written here. The first run of every case also compares the
files: the same names, the same bytes, and for the Hessian eigenvalues the same header and voxels
within 2e-12. The scaling table gives the program's whole-run time on 1 thread against 8 threads
(ITK_GLOBAL_DEFAULT_NUMBER_OF_THREADS) with .nii.gz output.

  python3 bench/voxelfeaturesvsitk.py [--bin build-bench/bin] [--runs 5] [--scaling-runs 3]
                                      [--no-table] [--no-scaling]
"""

import argparse
import array
import gzip
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

SAMPLE = Path("/usr/share/doc/insighttoolkit5-examples/examples/Data/KmeansTest_T1UCharRaw.nii.gz")
TOLERANCE = 2e-12

SCALING_CASES = [('`-lh "0;100"`', ["-lh", "0;100"]), ("`-ls 2`", ["-ls", "2"]), ("`-hog 4`", ["-hog", "4"])]


def cases(histogram, binned):
    """(label, options) of every option alone; the histogram values suit the input's grey values."""
    return [
        ("read only", []),
        ("`-g 4`", ["-g", "4"]),
        ("`-dog 4`", ["-dog", "4"]),
        ("`-log 4`", ["-log", "4"]),
        ("`-hog 4`", ["-hog", "4"]),
        (f'`-lh "{histogram}"`', ["-lh", histogram]),
        (f'`-lh2 "{binned}"`', ["-lh2", binned]),
        ("`-ls 2`", ["-ls", "2"]),
    ]


SAMPLE_CASES = cases("0;25", "0;250;5")
VOLUME_CASES = cases("0;100", "0;1000;5")


def with_all(alone):
    together = [value for _, options in alone for value in options]
    return alone + [("all together", together)]


def write_volume(path, size=256):
    """A float NIfTI volume of size^3 voxels, 1 mm: smooth structures from 0 to about 1000 with
    noise, so that every filter has edges, blobs and flat parts to work on."""
    header = bytearray(348)
    struct.pack_into("<i", header, 0, 348)
    struct.pack_into("<8h", header, 40, 3, size, size, size, 1, 1, 1, 1)
    struct.pack_into("<hh", header, 70, 16, 32)  # float32
    struct.pack_into("<8f", header, 76, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0)
    struct.pack_into("<f", header, 108, 352.0)
    struct.pack_into("<f", header, 112, 1.0)  # scl_slope
    struct.pack_into("<B", header, 123, 10)  # mm, s
    struct.pack_into("<hh", header, 252, 0, 1)  # qform unknown, sform scanner
    for row, values in enumerate(((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0))):
        struct.pack_into("<4f", header, 280 + 16 * row, *values)
    header[344:348] = b"n+1\0"
    wave = [math.sin(i * 0.11) for i in range(size)]
    ramp = [math.cos(i * 0.07) for i in range(size)]
    seed = 12345
    with open(path, "wb") as out:
        out.write(header + bytes(4))
        for z in range(size):
            slab = array.array("f")
            for y in range(size):
                base = 500.0 + 250.0 * wave[y] * ramp[z]
                row = [base + 200.0 * wave[x] * wave[(x + y + z) % size] for x in range(size)]
                for x in range(0, size, 7):
                    seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                    row[x] += (seed % 101) - 50.0
                slab.extend(row)
            out.write(slab.tobytes())


def run(program, image, options, prefix, extension, threads):
    """Wall seconds and peak resident MiB of one whole run into an empty folder. The peak comes from
    /usr/bin/time: the child's own getrusage would start from this script's size, which Linux carries
    over into the maximum across exec."""
    if prefix.parent.exists():
        shutil.rmtree(prefix.parent)
    prefix.parent.mkdir(parents=True)
    env = dict(os.environ, ITK_GLOBAL_DEFAULT_NUMBER_OF_THREADS=str(threads))
    report = prefix.parent.parent / "peak"
    command = [str(program), "-i", str(image), "-o", str(prefix), "-e", extension] + options
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + command, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return seconds, int(report.read_text().split()[-1]) / 1024.0


def nifti_voxels(data):
    offset = int(struct.unpack_from("<f", data, 108)[0])
    voxels = array.array("d")
    voxels.frombytes(data[offset:])
    return data[:offset], voxels


def compare(folder_a, folder_b):
    """Problems between the files of the two folders (empty when they agree)."""
    names_a = sorted(p.name for p in folder_a.iterdir())
    names_b = sorted(p.name for p in folder_b.iterdir())
    if names_a != names_b:
        return [f"different files: {names_a} against {names_b}"]
    problems = []
    for name in names_a:
        a, b = (folder_a / name).read_bytes(), (folder_b / name).read_bytes()
        if a == b:
            continue
        if "-hog" not in name:
            problems.append(f"{name} differs")
            continue
        if name.endswith(".gz"):
            a, b = gzip.decompress(a), gzip.decompress(b)
        (header_a, voxels_a), (header_b, voxels_b) = nifti_voxels(a), nifti_voxels(b)
        if header_a != header_b or len(voxels_a) != len(voxels_b):
            problems.append(f"{name}: different headers")
            continue
        worst = max((abs(x - y) for x, y in zip(voxels_a, voxels_b) if not (math.isnan(x) and math.isnan(y))), default=0.0)
        if not worst <= TOLERANCE:
            problems.append(f"{name}: eigenvalues differ by up to {worst:g}")
    return problems


def measure(programs, image, cases, work, extension, runs, threads, check):
    """Median (seconds, MiB) per case and program; alternates the order of the programs."""
    results = {label: {name: [] for name in programs} for label, _ in cases}
    for index in range(runs):
        for label, options in cases:
            order = list(programs.items())
            if index % 2:
                order.reverse()
            for name, program in order:
                prefix = work / name / "out" / "F"
                results[label][name].append(run(program, image, options, prefix, extension, threads))
            if check and index == 0:
                problems = compare(work / "program" / "out", work / "bare" / "out")
                if problems:
                    sys.exit(f"{image.name} {label}: " + "; ".join(problems))
                print(f"  {image.name} {label}: same files", file=sys.stderr)
    return {
        label: {
            name: (statistics.median(s for s, _ in samples), statistics.median(m for _, m in samples))
            for name, samples in by_program.items()
        }
        for label, by_program in results.items()
    }


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", type=Path, default=root / "build-bench" / "bin")
    parser.add_argument("--work", type=Path, default=root / "build-bench" / "voxelfeaturesvsitk")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--scaling-runs", type=int, default=3)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--no-scaling", action="store_true")
    parser.add_argument("--no-table", action="store_true", help="only the scaling table")
    arguments = parser.parse_args()

    programs = {"program": arguments.bin / "VexoCLVoxelFeatures", "bare": arguments.bin / "VexoBareItkVoxelFeatures"}
    for program in programs.values():
        if not program.exists():
            sys.exit(f"{program} is missing: cmake --preset bench && cmake --build --preset bench")
    arguments.work.mkdir(parents=True, exist_ok=True)
    volume = arguments.work / "volume256.nii"
    if not volume.exists():
        print(f"writing {volume}", file=sys.stderr)
        write_volume(volume.with_suffix(".part"))
        volume.with_suffix(".part").rename(volume)

    if not arguments.no_table:
        side_by_side(programs, volume, arguments)
    if not arguments.no_scaling:
        scaling(programs, volume, arguments)


def side_by_side(programs, volume, arguments):
    print(f"{os.uname().nodename}, {os.cpu_count()} CPUs, load before: {os.getloadavg()[0]:.2f}; "
          f"{arguments.threads} threads, .nii output, medians of {arguments.runs} runs\n")
    print("| input | options | wall s, program / bare | time ratio | peak MiB, program / bare | memory ratio |")
    print("|---|---|---|---|---|---|")
    for image, cases, tag in ((SAMPLE, SAMPLE_CASES, "sample 128x128x62 short"), (volume, VOLUME_CASES, "256^3 float")):
        table = measure(programs, image, with_all(cases), arguments.work, ".nii", arguments.runs, arguments.threads, True)
        for label, by_program in table.items():
            (ps, pm), (bs, bm) = by_program["program"], by_program["bare"]
            print(f"| {tag} | {label} | {ps:.2f} / {bs:.2f} | {ps / bs:.2f} | {pm:.0f} / {bm:.0f} | {pm / bm:.2f} |", flush=True)
    print(f"\nload after: {os.getloadavg()[0]:.2f}")


def scaling(programs, volume, arguments):
    print(f"\nload before: {os.getloadavg()[0]:.2f}; 256^3 float, .nii.gz output, medians of {arguments.scaling_runs} runs\n")
    print("| options | program, 1 / 8 threads, s | program speed-up | bare, 1 / 8 threads, s | bare speed-up |")
    print("|---|---|---|---|---|")
    for label, options in SCALING_CASES:
        one = measure(programs, volume, [(label, options)], arguments.work, ".nii.gz", arguments.scaling_runs, 1, False)[label]
        many = measure(programs, volume, [(label, options)], arguments.work, ".nii.gz", arguments.scaling_runs, arguments.threads,
                       False)[label]
        p1, p8, b1, b8 = one["program"][0], many["program"][0], one["bare"][0], many["bare"][0]
        print(f"| {label} | {p1:.1f} / {p8:.1f} | {p1 / p8:.2f} | {b1:.1f} / {b8:.1f} | {b1 / b8:.2f} |", flush=True)
    print(f"\nload after: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()

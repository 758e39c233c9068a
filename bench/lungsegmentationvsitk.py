#!/usr/bin/env python3
"""VexoCLLungSegmentation against VexoBareItkLungSegmentation, run as a user runs them.

Both segment the lung phantom of the program's tests (VexoLungPhantom: field of view, air padding,
body, two lungs joined by a tube) at 512 x 512 x 400 short voxels, read from and written to
uncompressed NIfTI. Each run is a whole process; the two programs alternate run by run, and the
table gives the median wall time and the median peak resident memory (from /usr/bin/time) of each,
with the load average before and after. The first runs also compare the two masks voxel by voxel.

  python3 bench/lungsegmentationvsitk.py [--bin build-bench/bin] [--runs 5] [--size 512 512 400]
"""

import argparse
import os
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path


def run(command, report):
    """Wall seconds and peak resident MiB of one whole run."""
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report)] + command, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return seconds, int(report.read_text().split()[-1]) / 1024.0


def nifti_voxels(path):
    data = path.read_bytes()
    return data[int(struct.unpack_from("<f", data, 108)[0]):]


def main():
    root = Path(__file__).resolve().parent.parent
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", type=Path, default=root / "build-bench" / "bin")
    parser.add_argument("--work", type=Path, default=root / "build-bench" / "lungsegmentationvsitk")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--size", type=int, nargs=3, default=[512, 512, 400])
    arguments = parser.parse_args()

    programs = {"program": arguments.bin / "VexoCLLungSegmentation", "bare": arguments.bin / "VexoBareItkLungSegmentation"}
    phantom_writer = arguments.bin / "VexoLungPhantom"
    for program in list(programs.values()) + [phantom_writer]:
        if not program.exists():
            sys.exit(f"{program} is missing: cmake --preset bench && cmake --build --preset bench")
    work = arguments.work
    work.mkdir(parents=True, exist_ok=True)
    size = [str(n) for n in arguments.size]
    phantom = work / f"phantom{'x'.join(size)}.nii"
    if not phantom.exists():
        print(f"writing {phantom}", file=sys.stderr)
        subprocess.run([str(phantom_writer), str(phantom)] + size, check=True)

    outputs = {name: work / f"{name}.nii" for name in programs}
    commands = {
        "program": [str(programs["program"]), "-i", str(phantom), "-o", str(outputs["program"])],
        "bare": [str(programs["bare"]), str(phantom), str(outputs["bare"])],
    }
    load_before = os.getloadavg()
    samples = {name: [] for name in programs}
    for index in range(arguments.runs):
        order = list(programs) if index % 2 == 0 else list(reversed(programs))
        for name in order:
            outputs[name].unlink(missing_ok=True)
            samples[name].append(run(commands[name], work / "peak"))
        if index == 0:
            if nifti_voxels(outputs["program"]) != nifti_voxels(outputs["bare"]):
                sys.exit("the two masks differ")
            print("  the two masks agree voxel by voxel", file=sys.stderr)
    load_after = os.getloadavg()

    median = {name: (statistics.median(s for s, _ in runs), statistics.median(m for _, m in runs))
              for name, runs in samples.items()}
    (ps, pm), (bs, bm) = median["program"], median["bare"]
    print(f"{os.uname().nodename}, {os.cpu_count()} CPUs, load average (1 min) {load_before[0]:.2f} before, "
          f"{load_after[0]:.2f} after; {'x'.join(size)} short phantom, .nii in and out, medians of {arguments.runs} runs\n")
    print("| | wall s | peak MiB |")
    print("|---|---|---|")
    print(f"| VexoCLLungSegmentation | {ps:.2f} | {pm:.0f} |")
    print(f"| bare ITK | {bs:.2f} | {bm:.0f} |")
    print(f"| ratio | {ps / bs:.2f} | {pm / bm:.2f} |")


if __name__ == "__main__":
    main()

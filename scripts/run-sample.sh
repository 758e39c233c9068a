#!/usr/bin/env bash
# Installs the dependencies, builds the suite in Release and runs VexoCLVoxelFeatures with all
# seven feature options on a sample MR volume shipped by Debian. The feature images go to
# ./voxelfeatures-sample/ in the folder this script is started from.
set -euo pipefail
work_dir=$(pwd)
cd "$(dirname "${BASH_SOURCE[0]}")/.."
repo_root=$(pwd)

bash scripts/install-deps.sh
source scripts/ccache-env.sh
jobs="${VEXO_JOBS:-$(nproc)}"

cmake --preset release
program=VexoCLVoxelFeatures
cmake --build --preset release --parallel "$jobs" --target "$program"

sample=/usr/share/doc/insighttoolkit5-examples/examples/Data/KmeansTest_T1UCharRaw.nii.gz
out_dir="$work_dir/voxelfeatures-sample"
mkdir -p "$out_dir"
cd "$work_dir"

# The Gaussian-family values are variances in mm^2 (the volume has 2 x 2 x 3 mm voxels). Its
# values run from 0 to 255: 11 bins of width 25 from 0 cover them for the local histogram.
"$repo_root/build/bin/$program" \
  --image "$sample" \
  --output voxelfeatures-sample/T1 \
  --extension .nii.gz \
  --gaussian "1;4" \
  --difference-of-gaussian "4" \
  --laplace-of-gauss "1" \
  --hessian-of-gauss "4" \
  --local-histogram "0;25" \
  --local-histogram2 "0;250;5" \
  --local-statistic "2"

echo "Feature images written to $out_dir:"
ls -l "$out_dir"

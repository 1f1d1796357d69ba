#!/usr/bin/env bash
# Writes the point clouds of clouds/ with open3d 0.16.1 (Debian 12's python3-open3d), as a scanner's
# software saves a cloud: vertices only, no faces, with normals and colours, in binary and in ASCII.
#   open3d-binary.ply, open3d-ascii.ply  write_point_cloud of 150 points on a 15 x 10 grid in the
#                                        plane z = 0.5 x, point (i, j) at (i, 2 j, 0.5 i), normal
#                                        (-0.447, 0, 0.894), colour (17 i, 25 j, 200) of 255
# Every point of each file must be in open3d's reading of it.
set -euo pipefail
cd "$(dirname "$0")"
/usr/bin/python3 -c "import open3d" 2>/dev/null || apt-get install -y --no-install-recommends python3-open3d
mkdir -p clouds
cd clouds
rm -f ./*.ply
/usr/bin/python3 - <<'PY'
import numpy as np
import open3d as o3d

i, j = np.meshgrid(np.arange(15), np.arange(10), indexing="ij")
i, j = i.ravel(), j.ravel()
cloud = o3d.geometry.PointCloud()
cloud.points = o3d.utility.Vector3dVector(np.stack([i, 2.0 * j, 0.5 * i], axis=1))
normal = np.array([-0.5, 0.0, 1.0]) / np.sqrt(1.25)
cloud.normals = o3d.utility.Vector3dVector(np.tile(normal, (len(i), 1)))
cloud.colors = o3d.utility.Vector3dVector(np.stack([17 * i, 25 * j, np.full(len(i), 200)], axis=1) / 255.0)
for name, ascii in (("open3d-binary.ply", False), ("open3d-ascii.ply", True)):
    assert o3d.io.write_point_cloud(name, cloud, write_ascii=ascii)
    back = o3d.io.read_point_cloud(name)
    assert len(back.points) == len(i) and back.has_normals() and back.has_colors()
    assert np.allclose(np.asarray(back.points), np.asarray(cloud.points))
print("open3d", o3d.__version__)
PY
head -c 400 open3d-ascii.ply | sed -n '1,/end_header/p'
ls -l

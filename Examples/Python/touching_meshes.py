# Do two meshes touch? A tetrahedron and a square made from numpy arrays; the square is lifted through the tetrahedron.
import numpy as np, quarn
tetrahedron = quarn.MeshShape(np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]]), np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]]))
square = quarn.MeshShape(np.array([[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0]]), np.array([[0, 1, 2], [0, 2, 3]]))
for z in (-0.5, 0.5):
    pose = np.eye(4); pose[2, 3] = z  # a 4 x 4 pose: the square moved up by z
    print(f"square at z = {z}: touching = {quarn.collide(tetrahedron, np.eye(4), square, pose)}")

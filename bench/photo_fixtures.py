"""Photograph-like JPEG files and boards of them for the app-level measures: smooth gradients with
noise, so the encoder cannot cheat; the noise is random, so every file differs. Made with cjpeg (libjpeg-turbo-progs) from
pixels written here; kept in a folder and made again only when missing."""

import base64
import json
import os
import subprocess
import uuid


def _ppm(width, height):
    # Each channel is a gradient across the picture plus up to 23 of noise; the two are added as
    # big integers, a row at a time, which never carries from one byte into the next (at most 255).
    noise_table = bytes(i % 24 for i in range(256))
    x_part = bytearray()
    for x in range(width):
        x_part += bytes((x * 200 // width, 0, x * 100 // width))
    x_value = int.from_bytes(x_part, "big")
    rows = []
    for y in range(height):
        row_part = bytes((0, y * 200 // height, y * 100 // height)) * width
        noise = os.urandom(width * 3).translate(noise_table)
        value = x_value + int.from_bytes(row_part, "big") + int.from_bytes(noise, "big")
        rows.append(value.to_bytes(width * 3, "big"))
    return b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows)


def photos(folder, count, size, prefix="photo"):
    """The paths of `count` JPEGs of `size` (width, height) in `folder`, made when missing."""
    os.makedirs(folder, exist_ok=True)
    paths = []
    for i in range(count):
        path = os.path.join(folder, f"{prefix}-{size[0]}x{size[1]}-{i:04d}.jpg")
        if not os.path.exists(path):
            jpeg = subprocess.run(["cjpeg", "-quality", "85"], input=_ppm(size[0], size[1]),
                                  stdout=subprocess.PIPE, check=True).stdout
            with open(path + ".part", "wb") as f:
                f.write(jpeg)
            os.replace(path + ".part", path)
        paths.append(path)
    return paths


def _item(path, cx, cy, size):
    with open(path, "rb") as f:
        data = base64.b64encode(f.read()).decode("ascii")
    return {
        "kind": "image", "cx": cx, "cy": cy, "w": size[0], "h": size[1], "rotation": 0, "cardRotation": 0,
        "opacity": 1, "grayscale": False, "bilinear": True, "flipX": False,
        "name": os.path.basename(path), "crop": [0, 0, 1, 1], "contentZoom": 1, "contentScale": [1, 1],
        "contentOffset": [0, 0], "focusZoom": 1, "focusRotation": 0, "focusPan": [0, 0], "focusFlipX": False,
        "focusInitialized": False, "imageUTI": "public.jpeg", "imageData": data, "fontSize": 16,
        "strokeColor": {"r": 0.98, "g": 0.35, "b": 0.36, "a": 1}, "strokeWidth": 3,
        "id": str(uuid.uuid5(uuid.NAMESPACE_URL, path)).upper(),
    }


def grid_board(path, photo_paths, size, columns, zoom, gap=80):
    """A board of the photos in rows of `columns`, each card `size` points, the camera on the
    middle of the grid at `zoom`; written to `path` when missing."""
    if os.path.exists(path):
        return path
    rows = (len(photo_paths) + columns - 1) // columns
    width, height = columns * (size[0] + gap), rows * (size[1] + gap)
    items = []
    for i, photo in enumerate(photo_paths):
        column, row = i % columns, i // columns
        items.append(_item(photo, column * (size[0] + gap) - width / 2 + size[0] / 2,
                           row * (size[1] + gap) - height / 2 + size[1] / 2, size))
    board = {"format": "mosaro", "background": {"r": 0.11, "g": 0.11, "b": 0.12, "a": 1},
             "camera": {"cx": 0, "cy": 0, "zoom": zoom}, "items": items}
    with open(path + ".part", "w") as f:
        json.dump(board, f)
    os.replace(path + ".part", path)
    return path

"""How closely two frames of the show agree, tolerant of the one-pixel
differences by which two rasterisers place the same line. Each frame is
reduced to its ink: the brightest channel of each pixel, 0 to 1.

difference: both frames blurred with a 5 x 5 box, so that a line drawn a pixel
aside still overlaps itself; the summed absolute difference of the blurred
frames over the reference's blurred ink. 0 for the same picture, about 2 for
two pictures with nothing in common; it grows with any overall change (a
wrong transform, lines of the wrong width).

unmatched_ink: the pixels of ink in either frame that have nothing like them
(half their ink or more) within 2 pixels in the other. 0 for the same picture
drawn by two rasterisers; a missing or extra line shows up as its pixels,
however little of the whole picture it is."""

import subprocess

import numpy

BLUR_RADIUS = 2


def read_rgb(path, width, height):
    """A picture file as an RGB array, through ImageMagick."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(height, width, 3)


def ink(rgb):
    return rgb[:, :, :3].max(axis=2).astype(numpy.float64) / 255.0


def box_blur(image, radius=BLUR_RADIUS):
    size = 2 * radius + 1
    padded = numpy.pad(image, radius)
    summed = padded.cumsum(axis=0).cumsum(axis=1)
    summed = numpy.pad(summed, ((1, 0), (1, 0)))
    window = (summed[size:, size:] - summed[:-size, size:] - summed[size:, :-size]
              + summed[:-size, :-size])
    return window / (size * size)


def spread(image, radius=BLUR_RADIUS):
    """Each pixel's largest value within `radius` pixels."""
    height, width = image.shape
    padded = numpy.pad(image, radius)
    out = numpy.zeros_like(image)
    for dy in range(2 * radius + 1):
        for dx in range(2 * radius + 1):
            out = numpy.maximum(out, padded[dy:dy + height, dx:dx + width])
    return out


def unmatched_ink(frame, reference, least=0.05):
    a, b = ink(frame), ink(reference)
    near_a, near_b = spread(a), spread(b)
    missing = (b > least) & (near_a < b * 0.5)
    extra = (a > least) & (near_b < a * 0.5)
    return int(missing.sum() + extra.sum())


def difference(frame, reference):
    """The measure above, for two RGB(A) arrays of the same size."""
    a, b = box_blur(ink(frame)), box_blur(ink(reference))
    total = b.sum()
    if total == 0:
        return 0.0 if a.sum() == 0 else float("inf")
    return float(numpy.abs(a - b).sum() / total)

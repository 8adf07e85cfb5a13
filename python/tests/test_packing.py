"""Packing ink arrays into the library's rows: bit for bit what numpy.packbits gives, for any
width, integer type and memory layout; grey levels are told from ink masks."""

import numpy as np
import pytest

from blockseg import _core

RNG = np.random.default_rng(20261225)


def random_ink(height, width):
    return RNG.random((height, width)) < 0.3


@pytest.mark.parametrize("width", [1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 1001])
def test_odd_widths_match_packbits(width):
    ink = random_ink(13, width)
    assert np.array_equal(_core.pack(ink), np.packbits(ink, axis=1))


@pytest.mark.parametrize("dtype", [np.bool_, np.uint8, np.int8, np.uint16, np.int16, np.uint32, np.int32,
                                   np.uint64, np.int64])
@pytest.mark.parametrize("value", [1, 100, -1])
def test_integer_types_nonzero_is_ink(dtype, value):
    ink = random_ink(9, 77)
    if dtype is np.bool_:
        image = ink
    else:
        image = (ink * np.array(value).astype(dtype)).astype(dtype)
    assert np.array_equal(_core.pack(image), np.packbits(ink, axis=1))


@pytest.mark.parametrize("layout", ["fortran", "every_other_column", "every_third_row", "flipped", "transposed",
                                    "window"])
def test_any_layout(layout):
    big = random_ink(60, 150).astype(np.uint8) * 255
    views = {
        "fortran": np.asfortranarray(big),
        "every_other_column": big[:, ::2],
        "every_third_row": big[::3],
        "flipped": big[::-1, ::-1],
        "transposed": big.T,
        "window": big[7:41, 13:120],
    }
    image = views[layout]
    assert np.array_equal(_core.pack(image), np.packbits(image != 0, axis=1))


def test_grey_levels_are_refused():
    grey = np.full((20, 40), 255, np.uint8)
    grey[5:9, 3:30] = 20
    with pytest.raises(ValueError, match="grey levels.*binarise"):
        _core.pack(grey)
    # A single nonzero value, whatever it is, is an ink mask.
    mask = np.where(grey == 20, 255, 0).astype(np.uint8)
    assert np.array_equal(_core.pack(mask), np.packbits(mask != 0, axis=1))

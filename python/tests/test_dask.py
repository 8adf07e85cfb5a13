"""blockseg.dask on a LocalCluster of two worker processes on 127.0.0.1: 40 pages, compared with
the command's results and documents."""

import shutil

import pytest

distributed = pytest.importorskip("distributed")

import blockseg  # noqa: E402
import blockseg.dask  # noqa: E402
from conftest import block_tuples, command_json, json_block_tuples  # noqa: E402

PAGES = 40
DPI = 150


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None, worker_dashboard_address=None) as cluster, \
            distributed.Client(cluster, timeout=60) as c:
        yield c


@pytest.fixture
def files(tmp_path, references):
    folder = tmp_path / "in"
    folder.mkdir()
    paths = []
    for i in range(PAGES):
        path = folder / f"p{i:02d}.pbm"
        shutil.copyfile(references[i % len(references)].path, path)
        paths.append(path)
    return paths


def test_pages_equal_the_commands(client, files, command):
    pages = blockseg.dask.segment_files(client, files, chunk=6, dpi=DPI)
    assert len(pages) == PAGES and all(len(p) == 1 for p in pages)
    expected = command_json(command, "--dpi", DPI, *files)
    assert [block_tuples(p[0]) for p in pages] == [json_block_tuples(e) for e in expected]
    assert [p[0].file for p in pages] == [str(f) for f in files]
    assert all(client.run(lambda dask_worker: blockseg.dask.KeepPageBuffers.name in dask_worker.plugins).values())


def test_outputs_equal_the_commands(client, files, command, tmp_path, fixed_time):
    ours, theirs = tmp_path / "ours", tmp_path / "theirs"
    written = blockseg.dask.segment_files(client, files, chunk=9, output_dir=ours, format="page", dpi=DPI)
    command("--dpi", DPI, "--format", "page", "-o", f"{theirs}/", *files)
    names = sorted(p.name for p in theirs.iterdir())
    assert sorted(p.name for p in ours.iterdir()) == names and len(names) == PAGES
    assert [w[0] for w in written] == [str(ours / f"p{i:02d}.page.xml") for i in range(PAGES)]
    for name in names:
        assert (ours / name).read_bytes() == (theirs / name).read_bytes(), name


def test_failures_are_reported_per_file(client, files, tmp_path):
    broken = tmp_path / "broken.png"
    broken.write_bytes(b"not an image")
    paths = [files[0], broken, tmp_path / "missing.png", files[1]]
    results = blockseg.dask.segment_files(client, paths, chunk=2, errors="return", dpi=DPI)
    assert isinstance(results[1], blockseg.BlocksegError) and isinstance(results[2], FileNotFoundError)
    assert len(results[0]) == 1 and len(results[3]) == 1
    with pytest.raises(blockseg.BlocksegError, match="broken.png"):
        blockseg.dask.segment_files(client, paths, chunk=2, dpi=DPI)

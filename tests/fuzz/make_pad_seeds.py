#!/usr/bin/env python3
"""Makes the pad file fuzzers' corpus: small files of every format Velloran reads
(corpus/pad-files), and the damaged files the readers, the stream or listening once
failed on (corpus/pad-regressions, which the fuzz stage runs; one that still fails lies in
corpus/pad-regressions-unfixed, which it does not, and is written there again). Run it
from anywhere; it needs sox, flac, lame and oggenc (scripts/setup.sh installs them and
python3) and writes only those folders.

Every seed is short and at 8 kHz, so that a fuzzed input stays small; a few last 0.7 s,
which a stream at 192 kHz plays past its resident head into its pages.
"""

import math
import shutil
import struct
import subprocess
import tempfile
from pathlib import Path

here = Path(__file__).resolve().parent
seeds = here / "corpus" / "pad-files"
regressions = here / "corpus" / "pad-regressions"
unfixed = here / "corpus" / "pad-regressions-unfixed"


class RegressionFolder:
    """corpus/pad-regressions, or for a file that lies in the unfixed folder, that one."""

    def __truediv__(self, name):
        return unfixed / name if (unfixed / name).exists() else regressions / name

# An A major chord, as sox's synth makes it; the key detector hears A in it.
chord = ["synth", "{seconds}", "sine", "220", "sine", "277.18", "sine", "329.63", "gain", "-6"]


def sox(target, seconds, *options, rate=8000, channels=1):
    effect = [part.format(seconds=seconds) for part in chord]
    subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), *options, str(target), *effect], check=True)


def wav_header(tag, channels, rate, bits, frames, block_align=None, extra=b""):
    block_align = block_align if block_align is not None else channels * ((bits + 7) // 8)
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * block_align, block_align, bits) + extra
    data_size = frames * block_align
    riff_size = 4 + 8 + len(fmt) + 8 + data_size
    return b"RIFF" + struct.pack("<I", riff_size) + b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt \
        + b"data" + struct.pack("<I", data_size)


def chunk(tag, body, size=None):
    size = len(body) if size is None else size
    return tag + struct.pack(">I", size) + body + (b"\0" if len(body) % 2 else b"")


rate_8000 = bytes.fromhex("400bfa00000000000000")   # 8000 as an 80-bit float


def aiff(chunks, form=b"AIFF"):
    body = form + b"".join(chunks)
    return b"FORM" + struct.pack(">I", len(body)) + body


def comm(channels, frames, bits, compression=b""):
    return chunk(b"COMM", struct.pack(">hIh", channels, frames, bits) + rate_8000 + compression)


def ssnd(samples, offset=0):
    return chunk(b"SSND", struct.pack(">II", offset, 0) + samples)


def rf64_from(wav):
    """The same audio with RF64's header: sizes in a ds64 chunk, 0xFFFFFFFF in the RIFF ones."""
    fmt_at = wav.index(b"fmt ")
    data_at = wav.index(b"data")
    fmt = wav[fmt_at:data_at]
    samples = wav[data_at + 8:]
    frames = len(samples) // struct.unpack("<H", fmt[20:22])[0]
    ds64 = b"ds64" + struct.pack("<IQQQI", 28, 4 + 36 + len(fmt) + 8 + len(samples), len(samples), frames, 0)
    return b"RF64" + b"\xff\xff\xff\xff" + b"WAVE" + ds64 + fmt + b"data\xff\xff\xff\xff" + samples


def make_seeds(work):
    sox(seeds / "wav-u8-mono-long.wav", 0.7, "-b", "8", "-e", "unsigned-integer")
    sox(seeds / "wav-s16-stereo.wav", 0.1, "-b", "16", channels=2)
    sox(seeds / "wav-s24-mono.wav", 0.1, "-b", "24")
    sox(seeds / "wav-s32-stereo.wav", 0.05, "-b", "32", channels=2)
    sox(seeds / "wav-float-mono.wav", 0.1, "-b", "32", "-e", "floating-point")
    sox(seeds / "wav-extensible-3-channels.wav", 0.03, "-b", "16", channels=3)
    sox(work / "rf64.wav", 0.1, "-b", "16")
    (seeds / "rf64-s16-mono.wav").write_bytes(rf64_from((work / "rf64.wav").read_bytes()))
    sox(seeds / "aiff-s8-mono-long.aiff", 0.7, "-b", "8")
    sox(seeds / "aiff-s24-stereo.aiff", 0.05, "-b", "24", channels=2)
    sox(seeds / "aifc-s16-mono.aifc", 0.1, "-b", "16")
    sox(seeds / "aifc-float-mono.aifc", 0.05, "-b", "32", "-e", "floating-point")
    # AIFF-C little-endian ("sowt"), which sox does not write.
    samples = struct.pack("<400h", *[((n * 37) % 2000) - 1000 for n in range(400)])
    (seeds / "aifc-sowt-mono.aifc").write_bytes(aiff([chunk(b"FVER", struct.pack(">I", 0xA2805140)),
                                                     comm(1, 400, 16, b"sowt\x00\x00"), ssnd(samples)], b"AIFC"))

    sox(work / "long.wav", 0.7, "-b", "16")
    sox(work / "short-stereo.wav", 0.1, "-b", "24", channels=2)
    subprocess.run(["flac", "-s", "-f", "--no-padding", "-8", "-o", str(seeds / "flac-s16-mono-long.flac"), str(work / "long.wav")], check=True)
    subprocess.run(["flac", "-s", "-f", "--no-padding", "-o", str(seeds / "flac-s24-stereo.flac"), str(work / "short-stereo.wav")], check=True)
    subprocess.run(["oggenc", "-Q", "-q", "-1", "-o", str(seeds / "ogg-mono-long.ogg"), str(work / "long.wav")], check=True)
    subprocess.run(["lame", "--silent", "-b", "8", str(work / "long.wav"), str(seeds / "mp3-mpeg25-mono-long.mp3")], check=True)
    sox(work / "mpeg2.wav", 0.1, "-b", "16", rate=22050, channels=2)
    subprocess.run(["lame", "--silent", "-b", "32", str(work / "mpeg2.wav"), str(seeds / "mp3-mpeg2-stereo.mp3")], check=True)
    sox(work / "mpeg1.wav", 0.1, "-b", "16", rate=44100)
    subprocess.run(["lame", "--silent", "-b", "64", str(work / "mpeg1.wav"), str(seeds / "mp3-mpeg1-mono.mp3")], check=True)
    # An ID3 tag names no format: the extension opens this one, and the fuzzers choose
    # the extension by the input's size (see PadFileFuzzing.h): size % 5 == 4 is ".mp3".
    tagged = work / "tagged.mp3"
    for padding in range(5):
        subprocess.run(["lame", "--silent", "-b", "8", "--add-id3v2", "--pad-id3v2-size", str(32 + padding),
                        "--tt", "Pad", str(work / "long.wav"), str(tagged)], check=True)
        if tagged.stat().st_size % 5 == 4:
            shutil.copy(tagged, seeds / "mp3-id3-tagged-long.mp3")
            break
    else:
        raise SystemExit("no tag padding gives the tagged MP3 a size the fuzzers open as .mp3")


def patch(data, at, replacement):
    return data[:at] + replacement + data[at + len(replacement):]


def make_regressions():
    regressions = RegressionFolder()
    hexes = {
        "wav-adtl-list-past-the-end.wav": "524946463400000057415645666d74201000000001000100401f0000803e0000020010006461746104000000000000004c495354f0ffffff6164746c",
        "aiff-cate-chunk-over-read.aiff": "464f524d0000005e41494646434f4d4d000000120001000000020010400bfa0000000000000063617465000000370000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000004100",
        "wav-bext-claims-4gb.wav": "524946463000000057415645666d74201000000001000100401f0000803e00000200100064617461040000000000000062657874f0ffffff",
        "wav-12-bit.wav": "524946463000000057415645666d74201000000001000200401f0000c05d000003000c00646174610c000000123456123456123456123456",
    }
    for name, text in hexes.items():
        (regressions / name).write_bytes(bytes.fromhex(text))

    # Frames wider than the framework's 5760-byte read buffer: it read no frame per pass, for ever.
    (regressions / "wav-5761-channels.wav").write_bytes(wav_header(1, 5761, 8000, 8, 1) + b"\x80" * 5761)
    (regressions / "aiff-5761-channels.aiff").write_bytes(aiff([comm(5761, 1, 8), ssnd(b"\0" * 5761)]))
    # 5760 channels of 16 bits in one frame: listening once sized its buffers by the channel count.
    (regressions / "wav-5760-channels-16-bit.wav").write_bytes(wav_header(1, 5760, 8000, 16, 1) + b"\0" * 11520)

    # Marker and comment counts far beyond what their chunks hold, chunk after chunk.
    counted = [chunk(tag, b"\xff\xff") for _ in range(200) for tag in (b"MARK", b"COMT")]
    (regressions / "aiff-mark-and-comt-counts.aiff").write_bytes(aiff([comm(1, 4, 16), ssnd(b"\0" * 8)] + counted))
    # An INST chunk claiming 4 GB: the allocation fails.
    (regressions / "aiff-inst-claims-4gb.aiff").write_bytes(aiff([comm(1, 2, 16), ssnd(b"\0" * 4), b"INST\xf0\xff\xff\xff"]))
    # Sound data that starts 2 GB on, and sound data that is not there at all.
    (regressions / "aiff-ssnd-offset-2gb.aiff").write_bytes(
        aiff([comm(1, 100, 16), chunk(b"SSND", struct.pack(">II", 0x80000000, 0) + b"\x10\x00" * 100)]))
    (regressions / "aiff-without-ssnd.aiff").write_bytes(aiff([comm(1, 100, 16), chunk(b"APPL", b"\x22" * 200)]))
    # Float samples of 16 bits, and 20-bit PCM.
    (regressions / "wav-float-16-bit.wav").write_bytes(wav_header(3, 1, 8000, 16, 100) + b"\x34\x12" * 100)
    (regressions / "wav-20-bit.wav").write_bytes(wav_header(1, 1, 8000, 20, 100) + b"\x12\x34\x05" * 100)

    # Listening to samples out of all proportion: an A chord at 1e17, and a chord with one NaN.
    frames = 8000
    wave = [sum(math.sin(2 * math.pi * hz * n / 8000) for hz in (220, 277.18, 329.63)) / 3
            for n in range(frames)]
    loud = struct.pack("<%df" % frames, *[s * 1.0e17 for s in wave])
    (regressions / "wav-float-chord-at-1e17.wav").write_bytes(wav_header(3, 1, 8000, 32, frames) + loud)
    one_nan = [s * 0.5 for s in wave]
    one_nan[frames // 2] = float("nan")
    (regressions / "wav-float-chord-with-a-nan.wav").write_bytes(
        wav_header(3, 1, 8000, 32, frames) + struct.pack("<%df" % frames, *one_nan))

    # FLAC STREAMINFO at byte 8: min and max block size, then at 18 rate, channels, bits and
    # a 36-bit sample count. A valid file whose largest block size differs from its smallest,
    # and one that announces 100 of its 5600 frames.
    flac = (seeds / "flac-s16-mono-long.flac").read_bytes()
    (regressions / "flac-block-sizes-differ.flac").write_bytes(patch(flac, 10, struct.pack(">H", 4608)))
    announced = bytearray(flac)
    announced[21] &= 0xF0
    announced[22:26] = struct.pack(">I", 100)
    (regressions / "flac-announces-100-of-5600-frames.flac").write_bytes(bytes(announced))

    # An MP3 damaged in its middle, with no tag that would tell its length.
    mp3 = bytearray((seeds / "mp3-mpeg1-mono.mp3").read_bytes())
    middle = len(mp3) // 2
    mp3[middle:middle + 40] = bytes((n * 91 + 7) % 256 for n in range(40))
    (regressions / "mp3-damaged-middle.mp3").write_bytes(bytes(mp3))


def main():
    for folder in (seeds, regressions):
        folder.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        make_seeds(Path(work))
    make_regressions()


if __name__ == "__main__":
    main()

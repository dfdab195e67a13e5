#!/usr/bin/env python3
"""Writes a short silent MP3 for the music test: MPEG-1 Layer III frames, 64 kbit/s, 44.1 kHz, mono.

No encoder is needed: a frame whose side information is all zero carries no coded samples and decodes to
silence, and each frame is a 4-byte header, 17 bytes of side information and zero padding up to the frame length.
Usage: make_silent_mp3.py OUTPUT [SECONDS]
"""
import sys

BITRATE = 64000
SAMPLE_RATE = 44100
SAMPLES_PER_FRAME = 1152
# sync (11 bits), MPEG-1, Layer III, no CRC | bitrate index 5 (64k), 44.1 kHz, no padding | mono
HEADER = bytes([0xFF, 0xFB, 0x50, 0xC0])
HEADER_PADDED = bytes([0xFF, 0xFB, 0x52, 0xC0])
SIDE_INFO_MONO = 17


def frames(seconds):
    count = round(seconds * SAMPLE_RATE / SAMPLES_PER_FRAME)
    exact = 144 * BITRATE / SAMPLE_RATE  # bytes per frame, 208.98...
    written = 0.0
    out = bytearray()
    for i in range(count):
        # Padding keeps the average length exact, as an encoder would.
        padded = (i + 1) * exact - written >= 209
        length = 209 if padded else 208
        written += length
        frame = (HEADER_PADDED if padded else HEADER) + bytes(SIDE_INFO_MONO)
        out += frame + bytes(length - len(frame))
    return bytes(out)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    with open(sys.argv[1], "wb") as f:
        f.write(frames(seconds))


if __name__ == "__main__":
    main()

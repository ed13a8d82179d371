#!/usr/bin/python3
"""Decodes a BMP file with Pillow, independently of the program's writer.

    bmp_reader.py PICTURE RAW

prints "FORMAT WIDTH HEIGHT MODE" and writes the decoded pixels to RAW as R, G, B bytes, rows from
the top of the picture down. Exit code 1 when Pillow cannot read the file, 2 when Pillow is missing.
"""
import sys

try:
    from PIL import Image
except ImportError:  # python3-pil (tools/install-deps installs it)
    print("Pillow is missing", file=sys.stderr)
    sys.exit(2)


def main() -> int:
    picture, raw = sys.argv[1], sys.argv[2]
    try:
        with Image.open(picture) as image:
            image.load()
            print(image.format, image.width, image.height, image.mode)
            with open(raw, "wb") as out:
                out.write(image.convert("RGB").tobytes())
    except Exception as err:  # noqa: BLE001 - any decoding failure is the answer
        print(f"unreadable: {err}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

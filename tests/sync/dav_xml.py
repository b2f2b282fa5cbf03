#!/usr/bin/env python3
"""Reads a WebDAV multistatus answer on standard input.

  dav_xml.py etags        prints "HREF ETAG" for each response that has a getetag
  dav_xml.py sync-token   prints the multistatus's sync-token; fails when it has none
"""
import sys
import urllib.parse
import xml.etree.ElementTree as ElementTree

DAV = "{DAV:}"


def etags(root):
    for response in root.iter(DAV + "response"):
        href = urllib.parse.unquote(response.findtext(DAV + "href", "").strip())
        for propstat in response.iter(DAV + "propstat"):
            if " 200 " not in propstat.findtext(DAV + "status", ""):
                continue
            etag = propstat.findtext(DAV + "prop/" + DAV + "getetag")
            if etag is not None:
                print(href, etag.strip())


def sync_token(root):
    token = root.findtext(DAV + "sync-token")
    if not token:
        sys.exit("dav_xml.py: the answer has no sync-token")
    print(token.strip())


if __name__ == "__main__":
    commands = {"etags": etags, "sync-token": sync_token}
    if len(sys.argv) != 2 or sys.argv[1] not in commands:
        sys.exit(__doc__)
    commands[sys.argv[1]](ElementTree.parse(sys.stdin).getroot())

#!/bin/sh
# Runs MLINK on the files of this folder ("mlink.pre", "mlink.pro", "mlink.lop", "mlink.dat");
# it leaves "outfile.dat" here. The folder's own "mlink" comes first, then the one on the path.
if [ -x ./mlink ]; then
    exec ./mlink
fi
exec mlink

#!/bin/bash
# make demo: the main job. The launcher, its settings page and the simulated headset arrive with the launcher's work;
# until then this says so plainly.
set -euo pipefail
echo "make demo: the demo arrives with the launcher; nothing to show yet."

# SPDX-License-Identifier: MIT
"""The models of tools/artgen/build.py, one module a family of them."""

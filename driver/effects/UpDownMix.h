// Converts a block of planar float channels in place between 1, 2, 4, 6 and 8 channels.
#pragma once

// channels: 8 channel pointers in the order of the stream's mask (L, R, C, LFE, BL, BR, SL, SR; for 4 channels
// L, R, back left, back right). The result is left in the first outCount channels; others may be overwritten.
// plain set: fold-down gains b = 1, a = 0 (what the effect controls use); clear: the matrix form b = 0.871,
// a = 0.49. Pairs without a rule (odd counts, counts above 8, equal counts, 0 frames) leave the block unchanged.
void CUpDownMix(float* const* channels, int inCount, int outCount, int frames, bool plain);

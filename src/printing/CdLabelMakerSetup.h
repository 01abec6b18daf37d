#pragma once
// The CD label setup window: the host tags discs of the open SongBook, picks the label format,
// a footer and the colours, and prints CD labels or mini-labels of the tagged discs.
void CdLabelMakerSetup();

// Posted to the thread of a label setup started beside a SongBook's workspace when that
// workspace closes: the setup offers that SongBook's discs, so it closes with it.
constexpr int EventSongBookClosed = 0x405;

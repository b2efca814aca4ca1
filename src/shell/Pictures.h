#pragma once
#include <QPixmap>

// The program's pictures, each loaded from the resource folder on first use
// and kept once loaded. An accessor returns nullptr while its picture cannot
// be loaded; the next call tries again. The icon and the three signs have
// their white pixels made transparent; the flags keep theirs.
const QPixmap *kestrowicon85();
const QPixmap *kestrowsmallsignstop();
const QPixmap *kestrowsmallsigngo();
const QPixmap *kestrowsmallsignf0();
const QPixmap *BritishFlag();
const QPixmap *DutchFlag();
const QPixmap *FrenchFlag();
const QPixmap *FRGFlag();

// Tests only: drops every loaded picture, so the next call of each accessor
// loads its file again. Pointers handed out before are left dangling.
void ForgetPicturesForTesting();

; The OAM-DMA routine as it runs in HRAM, where the reset has copied it from ROM 0x2058: while
; the DMA holds the bus only HRAM can be fetched, so the start and the wait for the end of the
; transfer live here. The dispatcher runs this translation only while HRAM holds these ten bytes.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $FFA0, $FFA9
; The OAM-DMA routine the reset copies into HRAM: DMA from page 0xA1, a 40-step wait, return.
.entry func_ffa0
    ld a, high(sA100)
    ldh [rDMA], a
    ld a, $28
.wait:
.assert $FFA6
    dec a
    jr nz, .wait
.assert $FFA9
    ret
.endbody

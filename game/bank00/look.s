; Look up and down (bank 0): with B + Down (or B + Up) and nothing else held, the camera moves a
; pixel per frame below (above) the view, within a band of the player's screen Y and the limits
; of the screen's flags, and the map streaming is asked for the row coming into view.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The first step of the player update. Past the joypad and screen-Y tests the level bank is
; selected (recorded in sA24E).
.body $307D, $3119
.entry func_307d
    ld a, [sA28B]               ; no look in a level with a mode of its own
    and a
    ret nz
    ld a, [sA214]
    ld b, a
    ld a, [sA26B]
    or b
    ret z
    ldh a, [hFF80]
    cp $82                      ; B + Down alone
    jr nz, .up
    ld a, [sA23B]
    cp $20
    ret c
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ldh a, [hFFC9]              ; the flags of the camera's screen
    swap a
    ld b, a
    ldh a, [hFFCB]
    or b
    ld e, a
    ld d, $00
    ld hl, sA960
    add hl, de
    ld a, [hl]
    ldh [hFF98], a
    ld a, [sA223]               ; the row below is wanted, also when the limit holds
    or $80
    ld [sA223], a
    ldh a, [hFF98]
    bit 3, a
    jr z, .down
    ldh a, [hFFC8]
    cp $C0
    ret nc
.down:
    ldh a, [hFFC8]
    add $01
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    ldh [hFFC9], a
    ret
.up:
    cp $42                      ; B + Up alone
    ret nz
    ld a, [sA23B]
    cp $70
    ret nc
    ld a, [sA258]
    ld [sA24E], a
    ld [MBC_BANK], a
    ldh a, [hFFC9]
    swap a
    ld b, a
    ldh a, [hFFCB]
    or b
    ld e, a
    ld d, $00
    ld hl, sA960
    add hl, de
    ld a, [hl]
    ldh [hFF98], a
    ld a, [sA223]
    or $40
    ld [sA223], a
    ldh a, [hFF98]
    bit 2, a
    jr z, .rise
    ldh a, [hFFC8]
    cp $49
    ret c
.rise:
    ldh a, [hFFC8]
    sub $01
    ldh [hFFC8], a
    ldh a, [hFFC9]
    sbc $00
    ldh [hFFC9], a
    ret
.end:
.unreached .end, $3119
.endbody

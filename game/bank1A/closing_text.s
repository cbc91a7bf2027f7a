; The closing sequence's text: the scroll that brings the text rows into view, the page step
; and the final step. The screen is split after line 0x6F: the picture above takes its tiles
; from 0x8800, the four text rows below from the font at 0x8000. The rows themselves are
; printed by the state's VBlank routine, one per frame.
;
; The LCDC and SCX writes follow their HBlank wait directly, so that each lands in the HBlank
; of the line it follows.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $1A

; The text pages: the band waves while a page is fresh or about to change (the countdown's low
; byte within 0x20 of 0), and the next page starts once the countdown has run out, until the
; VBlank routine has seen the end of the text.
.body $409E, $4124
.entry func_1a_409e
    ld a, $C3
    ld [rLCDC], a       ; in VBlank: the whole upper part uses the tiles at 0x8800
.top:
    ld a, [rLY]
    cp $0C
    jp nc, .top
.assert $40AB
    call func_1a_4492
.assert $40AE
    call func_2a96
.assert $40B1
.split:
    ld a, [rLY]
    cp $6F
    jp c, .split
.hblank:
    ld a, [rSTAT]
    and $03
    jr nz, .hblank
    ld a, $D3
    ld [rLCDC], a       ; the text band takes the font at 0x8000
    ld a, [sA266]
    add $20
    cp $40
    jp nc, .pages
.wave:
    ld a, [rSTAT]
    and $03
    jp nz, .wave
    ld a, [hFF97]
    and $3C
    rrca
    rrca
    ld b, a
    ld a, [rLY]
    add b
    and $0F
    ld e, a
    ld d, $00
    ld hl, $444F
    add hl, de
    ld a, [hl]
    ld [rSCX], a
    ld a, [rLY]
    cp $8B
    jp c, .wave
    ld a, [sA2D6]
    and a
    ret nz              ; a page is still being printed
.pages:
    ld a, [sA2D8]
    and a
    jp z, .next_page
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.next_page:
    ld a, [sA266]
    ld b, a
    ld a, [sA267]
    or b
    ret nz
    ld a, $04
    ld [sA2D6], a
    ld a, $00
    ld [sA267], a
    ld a, $FF
    ld [sA266], a
    ret
.assert $4125
.endbody

; The scroll: SCY follows bits 4-11 of the countdown up to 0x18, the figure moves with the
; background, and when SCY is there the text starts from its first row.
.body $418B, $41D1
.entry func_1a_418b
    call func_1a_4492
.assert $418E
    call func_2a96
.assert $4191
    ld a, [sA267]
    and $0F
    swap a
    ld b, a
    ld a, [sA266]
    swap a
    and $0F
    or b
    xor $FF
    add $19             ; 0x18 minus bits 4-11 of the countdown
    ld [sA2B0], a
    ld b, a
    ld a, $2C
    sub b
    ld [sA2E1], a
    ld a, b
    cp $18
    ret nz
    ld a, low($56CE)
    ld [sA273], a
    ld a, high($56CE)
    ld [sA274], a
    ld a, $00
    ld [sA2D7], a
    ld [sA2D8], a
    ld a, $04
    ld [sA2D6], a
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $41D2
.endbody

; The last step: the split and the last page, for good.
.body $4267, $428D
.entry func_1a_4267
    ld a, $C3
    ld [rLCDC], a
.top:
    ld a, [rLY]
    cp $0C
    jp nc, .top
.assert $4274
    call func_1a_4492
.assert $4277
    call func_2a96
.assert $427A
.split:
    ld a, [rLY]
    cp $6F
    jr c, .split
.hblank:
    ld a, [rSTAT]
    and $03
    jr nz, .hblank
    ld a, $D3
    ld [rLCDC], a
    ret
.assert $428E
.endbody

; The colour request handler. Routines that want palettes or a colour tile set loaded prepare
; the data and post a code in 0xFFF8 (and may queue one more in 0xFFF7); the VBlank handler
; comes here through 0x191E while a code is posted. Each code's transfer runs, then the queued
; code moves up. The uploads map bank 0x26 and come back to this bank; the shadow 0xA24E is
; never written here, so the VBlank handler maps the interrupted code's bank again afterwards.
;
; Encodings: the request bytes are read and written with three-byte loads and stores, the
; codes' ends jump with JP where JR would not reach the end step; the forms land the call sites
; and return points that the uploads and copies are known by.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $24

.body $7800, $7911
; The colour request handler: serves hFFF8 (codes 1-9) at VBlank, then moves hFFF7 into it.
.entry func_24_7800
    ld a, [hFFF8]
    ld [hFFF9], a
    cp $01
    jr nz, .not_1
    ; 1: BG palettes from the pointer 0xA1DC.
.assert $780A
    call $18AF
.assert $780D
    jp .end
.not_1:
    cp $02
    jr nz, .not_2
    ; 2: OBJ palettes from the pointer 0xA1DE.
.assert $7814
    call $18DA
.assert $7817
    jp .end
.not_2:
    cp $03
    jr nz, .not_3
    ; 3: both.
.assert $781E
    call $18AF
.assert $7821
    call $18DA
.assert $7824
    jp .end
.not_3:
    cp $04
    jr nz, .not_4
    ; 4: BG palettes from the buffer 0xD200 of WRAM bank 2, OBJ palettes from the pointer
    ; (read with bank 2 still selected).
    ld a, high(wD200)
    ld [sA1DC], a
    ld a, low(wD200)
    ld [sA1DD], a
    ld a, $02
    ld [rSVBK], a
.assert $783A
    call $18AF
.assert $783D
    call $18DA
.assert $7840
    ld a, $00
    ld [rSVBK], a
    jp .end
.not_4:
    cp $05
    jr nz, .not_5
    ; 5: BG palettes from 0xD200 of WRAM bank 2.
    ld a, high(wD200)
    ld [sA1DC], a
    ld a, low(wD200)
    ld [sA1DD], a
    ld a, $02
    ld [rSVBK], a
.assert $785B
    call $18AF
.assert $785E
    ld a, $00
    ld [rSVBK], a
    jp .end
.not_5:
    cp $06
    jr nz, .not_6
    ; 6: BG palettes from the second buffer 0xD240; the pointer stays as it is.
    ld a, high(wD240)   ; HL a byte at a time: lands the call at 0x7875
    ld h, a
    ld a, low(wD240)
    ld l, a
    ld a, $02
    ld [rSVBK], a
.assert $7875
    call $18B7
.assert $7878
    ld a, $00
    ld [rSVBK], a
    jp .end
.not_6:
    cp $07
    jr nz, .not_7
    ; 7: a tile set by the selector 0xA21A from bank 0x2A (0x2B for the variant 1), then its
    ; second block into VRAM bank 1.
    ld a, [sA21A]
    cp $00
    jr nz, .set_not_00
    ld hl, $4200
    jr .tile_bank
.set_not_00:
    cp $01
    jr nz, .set_not_01
    ld hl, $5200
    jr .tile_bank
.set_not_01:
    cp $10
    jr nz, .set_other
    ld hl, $5A00
    jr .tile_bank
.set_other:
    ld hl, $6200
.tile_bank:
    ld a, [hFFF6]
    cp $01
    jr nz, .bank_2a
    ld a, $2B
    jr .copy_tiles
.bank_2a:
    ld a, $2A
.copy_tiles:
    ld bc, $0800
    ld de, $8000
.assert $78B8
    call $1952
.assert $78BB
    jr .end
.not_7:
    cp $08
    jr nz, .not_8
    ; 8: a plain copy by the pair registers 0xA1EA-0xA1EF (high bytes first).
    ld a, [sA1EA]
    ld h, a
    ld a, [sA1EB]
    ld l, a
    ld a, [sA1EC]
    ld b, a
    ld a, [sA1ED]
    ld c, a
    ld a, [sA1EE]
    ld d, a
    ld a, [sA1EF]
    ld e, a
.assert $78D9
    call func_0336
.assert $78DC
    jp .end
.not_8:
    cp $09
    jr nz, .end
    ; 9: the same copy into VRAM bank 1, four bytes per LCD-mode wait.
    ld a, [sA1EA]
    ld h, a
    ld a, [sA1EB]
    ld l, a
    ld a, [sA1EC]
    ld b, a
    ld a, [sA1ED]
    ld c, a
    ld a, [sA1EE]
    ld d, a
    ld a, [sA1EF]
    ld e, a
.assert $78FB
    call $1A76
.assert $78FE
    jr .end
.end:
.assert $7900
    ; The request is served; the queued one is next.
    xor a
    ld [hFFF8], a
    ld a, [hFFF7]
    and a
    ret z
    ld [hFFF8], a
    ld a, $00
    ld [hFFF7], a
    ret
.assert $7912
.endbody

; Struck and collected blocks (bank 0).
;
; A block struck from below (by the head while rising, or by the feet on landing with Down held
; in the air) starts a block effect of its kind at the block; the counter block (1) also counts
; one and starts a second effect near the player, unless an object takes it. The blocks 0x48 and
; 0x49 that the side probes pass are collected: the block is replaced in the map, its four tiles
; are blanked and the counter 0xA262/0xA263 (BCD, held at 999) counts one.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; 0xA220 = 0xFF when the struck block reacted (kinds 0-3 and 0x7E), 0 otherwise.
.body $1993, $19FE
.entry func_1993
    xor a
    ld [sA220], a
    ld a, [sA20D]
    cp $7E
    jr z, .kind_3
    cp $04
    ret nc
    and a
    jr nz, .not_0
    ld b, $02               ; kind 0: effect 2 small, 1 tall (with its own sound)
    ld a, [sA216]
    and a
    jr z, struck_block
    ld a, $01
    ld [sA478], a
    ld b, $01
    jr struck_block
.not_0:
    cp $01
    jr z, .counter
    cp $02
    jr nz, .block_3
.kind_3:
    ld b, $03               ; 2 and 0x7E: effect 3
    jr struck_block
.block_3:
    ld b, $06               ; 3: effect 6 small, 5 tall
    ld a, [sA216]
    and a
    jr z, struck_block
    ld a, $01
    ld [sA478], a
    ld b, $05
    jr struck_block
.assert $19D2
.counter:
    ld a, $FF
    ld [sA220], a
    ld a, $02
    ld [sA460], a
.assert $19DC
; Block code 3: the bump effect at the block; unless an object sat on it, effect 4 and sound 7.
.entry func_19dc
    ld b, $03
.assert $19DE
    call func_2c6c              ; the effect at the block; 0xA256 set when an object is at it
.assert $19E1
    ld a, [sA256]
    and a
    ret nz
    ld b, $04
.assert $19E8
    call func_2c77              ; the counter, and an effect near the player
    ld a, $07
    ld [sA460], a
    ret
; Every other reaction: the effect of kind B at the block.
.assert $19F1
struck_block:
    ld a, $02
    ld [sA460], a
.assert $19F6
    call func_2c6c
    ld a, $FF
    ld [sA220], a
    ret
.assert $19FF
.endbody

.body $1D75, $1DA4
; Collected blocks (0x48, 0x49): sound 7 and the block and background rewritten.
.entry func_1d75
    ld a, [sA20D]
    and $FE
    cp $48
    jr nz, .done
    ld a, $07
    ld [sA460], a
.assert $1D83
    call func_1da5
    ld a, [sA262]           ; the erase leaves the carry clear: an exact BCD step
    inc a
    daa
    ld [sA262], a
    ld a, [sA263]
    adc $00
    ld [sA263], a
    cp $0A
    jr c, .done
    ld a, $99
    ld [sA262], a
    ld a, $09
    ld [sA263], a
.done:
.assert $1DA4
    ret
.endbody

; The collected block: 0x48 becomes 0x60 shown by tile 0xFF, 0x49 becomes 0x7F shown by tile
; 0x7F. The block map takes the new block at the probe; the background map's 2 x 2 tiles of the
; block (aligned to even rows and columns) are written after two waits for mode 0.
.body $1DA5, $1DFD
.entry func_1da5
    ld a, [sA20D]
    cp $48
    jr nz, .other
    ld d, $60
.assert $1DAE
    call func_2c0d              ; the block map's entry becomes D (bank 01 stays selected)
    call func_200c
    ld a, [sA205]
    and $DE
    ld l, a
    ld a, [sA206]
    ld h, a
.wait_1:
    ldh a, [rSTAT]
    and $03
    jr nz, .wait_1
.wait_2:
    ldh a, [rSTAT]
    and $03
    jr nz, .wait_2
    ld a, $FF
    ld [hl+], a
    ld [hl], a
    ld de, $001F
    add hl, de
    ld [hl+], a
    ld [hl], a
    ret
.other:
.assert $1DD5
    ld d, $7F
.assert $1DD7
    call func_2c0d
    call func_200c
    ld a, [sA205]
    and $DE
    ld l, a
    ld a, [sA206]
    ld h, a
.wait_3:
    ldh a, [rSTAT]
    and $03
    jr nz, .wait_3
.wait_4:
    ldh a, [rSTAT]
    and $03
    jr nz, .wait_4
    ld a, $7F
    ld [hl+], a
    ld [hl], a
    ld de, $001F
    add hl, de
    ld [hl+], a
    ld [hl], a
    ret
.assert $1DFE
.endbody

; Alternate kind 0x66, the ceiling crusher of the later levels: hangs until the player is within
; 0x30 pixels sideways, drops with the crusher's drop (animated on its way), rises a pixel a run
; until the block 0x20 above it stops it, and hangs again. Kind 0x67, the crumbling block,
; flickers until the player rides it, then crumbles (the breaking frames run on elsewhere).
; Both dispatch on the state itself.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $6C3C, $6C3E
.also $6C47, $6C53
; Alternate kind 0x66, the later ceiling crusher: dispatch on the state itself.
.entry func_16_6c3c
    ldh a, [hFFDF]
.assert $6C3E
    rst $28

.org $6C47
; The later crusher's set-up: tile-bank bit, contact type 0x48, state 3 (hanging).
.entry func_16_6c47
    ld a, $10
    ldh [hFFDE], a
    ld a, $48
    ldh [hFFE2], a
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $6C54
.endbody

; The crusher's states: 16:6C47 (set-up), 16:6C5F, 16:6C65, 16:6C54.
.data $6C3F, $6C46

; State 3: hanging until the player comes near.
.body $6C54, $6C5E
.entry func_16_6c54
    call func_16_74b4
    cp $30
    ret nc
    ld a, $01
    ldh [hFFDF], a
    ret
.assert $6C5F
.endbody

; State 2: rising to the ceiling.
.body $6C65, $6C7C
.entry func_16_6c65
    call func_16_75b6
    call func_3b90
    ld a, [sAF2F]
    bit 2, a
    jr nz, .ceiling
    ld b, $01
    call func_3d2d
    ret
.ceiling:
.assert $6C78
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $6C7D
.endbody

; Kind 0x67, the crumbling block.
.body $6C7D, $6C7F
.also $6C88, $6C9A
.entry func_16_6c7d
    ldh a, [hFFDF]
.assert $6C7F
    rst $28

.org $6C88
; Kind 0x67, the crumbling block's set-up: contact type 0x20, state 1, the hard mode's frames.
.entry func_16_6c88
    ld a, $20
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld a, [sA2E4]
    bit 0, a
    ret z
    ld a, $E0               ; the hard mode's frames
    ldh [hFFDB], a
    ret
.assert $6C9B
.endbody

; The block's states: 16:6C88 (set-up), 16:6C9B, 16:6CB4, 16:6CCF.
.data $6C80, $6C87

; State 1: flickering until ridden, then the breaking frames of its mode.
.body $6C9B, $6CB3
.entry func_16_6c9b
    call func_16_7521
    ldh a, [hFFE7]
    bit 3, a
    ret z
    ld a, [sA2E4]
    bit 0, a
    jr nz, .hard
    ld a, $02
    ldh [hFFDF], a
    ret
.hard:
.assert $6CAF
    ld a, $03
    ldh [hFFDF], a
    ret
.assert $6CB4
.endbody

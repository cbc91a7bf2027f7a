; Small helpers that the object code of banks 02 and 16 calls directly: the page copy of object
; records, the facing state, the current object's steps and the steps that carry a player who
; stands on the object along with it; and the copy out of bank 0x0E for the screens of bank 0F.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; B bytes (0: 256) from HL to DE. Only E steps, so the destination stays in its page: the
; records and the window bounds never cross one.
.body $3CAA, $3CB0
.entry func_3caa
.loop:
    ld a, [hl+]
    ld [de], a
    inc e
    dec b
    jr nz, .loop
    ret
.assert $3CB1
.endbody

; The state that faces the way the object is drawn: 2 when mirrored, else 1 (also in A); the
; carry is the caller's.
.body $3CB1, $3CBF
.entry func_3cb1
    ld a, [hFFDD]           ; the three-byte forms land 0x3CC0
    bit 5, a                ; the carry passes through
    ld a, $01
    jr z, .store
    ld a, $02
.store:
    ld [hFFDF], a
    ret
.assert $3CC0
.endbody

; The player rides the current object only while its contact byte says the player stands on it
; (bit 3). Each helper moves the player's 16-bit position by B and asks the camera to follow; the
; horizontal requests only on the side of the screen the player is on (0x80 asks both ways). At
; the gate they return with A = hFFE7 and Z set. The gates use the three-byte load, which lands
; the entries.
.body $3CC0, $3D21
.entry func_3cc0
    ld a, [hFFE7]
    bit 3, a
    ret z
    ld a, [sA200]
    cp $80
    jr c, .right
    ld a, [sA235]
    add b
    ld [sA235], a
.right:
    ld hl, hFFC2
carry_player_add:
    ld a, [hl]
    add b
    ld [hl+], a
    ld a, [hl]
    adc $00
    ld [hl], a
    ret
.assert $3CDF
; Carries a player standing on the object (hFFE7 bit 3) down by B, as a follow request too.
.entry func_3cdf
    ld a, [hFFE7]
    bit 3, a
    ret z
    ld a, [sA238]
    add b
    ld [sA238], a
    ld hl, hFFC0
    jr carry_player_add
.assert $3CF1
; Carries a player standing on the object left by B (the follow request only at rest or leftwards).
.entry func_3cf1
    ld a, [hFFE7]
    bit 3, a
    ret z
    ld a, [sA200]
    cp $81
    jr nc, .left
    ld a, [sA236]
    add b
    ld [sA236], a
.left:
    ld hl, hFFC2
carry_player_sub:
    ld a, [hl]
    sub b
    ld [hl+], a
    ld a, [hl]
    sbc $00
    ld [hl], a
    ret
.assert $3D10
; Carries a player standing on the object up by B, as a follow request too.
.entry func_3d10
    ld a, [hFFE7]
    bit 3, a
    ret z
    ld a, [sA237]
    add b
    ld [sA237], a
    ld hl, hFFC0
    jr carry_player_sub
.assert $3D22
.endbody

; The current object's X or Y (big-endian in the record) moved by B. They return with HL on the
; high byte, A = the new high byte and the flags of its carry or borrow.
.body $3D22, $3D41
.entry func_3d22
    ld hl, hFFD1
object_step_sub:
.assert $3D25
    ld a, [hl]
    sub b
    ld [hl-], a
    ld a, [hl]
    sbc $00
    ld [hl], a
    ret
.assert $3D2D
; Object Y -= B (big-endian pair hFFD3/hFFD4); returns A = the new high byte, HL = 0xFFD3.
.entry func_3d2d
    ld hl, hFFD4
    jr object_step_sub
.assert $3D32
; Object X += B (big-endian pair hFFD0/hFFD1); returns A = the new high byte, HL = 0xFFD0.
.entry func_3d32
    ld hl, hFFD1
object_step_add:
.assert $3D35
    ld a, [hl]
    add b
    ld [hl-], a
    ld a, [hl]
    adc $00
    ld [hl], a
    ret
.assert $3D3D
; Object Y += B (big-endian pair hFFD3/hFFD4); returns A = the new high byte, HL = 0xFFD3.
.entry func_3d3d
    ld hl, hFFD4
    jr object_step_add
.assert $3D42
.endbody

; BC bytes (0: 65536) from bank 0x0E at HL to DE, for the screens of bank 0F, to which it
; returns. No wait for VRAM: the callers copy with the LCD off.
.body $3FA4, $3FBC
.entry func_3fa4
    ld a, $0E
    ld [sA24E], a
    ld [MBC_BANK], a
.loop:
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .loop
    ld a, $0F
    ld [sA24E], a
    ld [MBC_BANK], a
    ret
.assert $3FBD
.endbody

; The arc flyers: a looping flight of four arcs, each drawn run by run from a horizontal and a
; vertical step table. Arcs 1 and 2 rise to -X and to +X, arcs 3 and 4 come down to +X and to
; -X, in the order 1, 3, 2, 4 (or 2, 4, 1, 3): out and up, back and down, to either side of the
; start. A horizontal list ends at the byte 0x80; the vertical tables have no end byte. The two
; kinds fly the same code over their own tables; the second's arcs use the first's tails.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; The first kind.
.body $6DDD, $6DE2
.also $6DED, $6E61
.entry func_16_6ddd
    call func_16_757e
    ldh a, [hFFDF]
.assert $6DE2
    rst $28

; State 0 of both kinds: the first arc goes towards the player.
.org $6DED
.entry func_16_6ded
    ld a, $48
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $10
    ldh [hFFDE], a
    ret
.assert $6DF9

; Arc 1: up to -X.
.entry func_16_6df9
    ld hl, $6E62
    call func_16_733e
    ld a, b
    cp $80
    jr z, .done
    call func_3d22
    jr func_16_6e0d.up_first
.done:
.assert $6E09
    ld a, $03
    jr func_16_6e0d.next
.assert $6E0D

; Arc 2: up to +X.
.entry func_16_6e0d
    ld hl, $6E62
    call func_16_733e
    ld a, b
    cp $80
    jr z, .done
    call func_3d32
.up_first:
    ld hl, $6EAC
; HL = the arc's vertical table.
.up:
.assert $6E1E
    call func_16_733e
    call func_3d2d
    jr func_16_6e42.advance
.done:
.assert $6E26
    ld a, $04
; A = the next arc: it starts from its first step.
.next:
    ldh [hFFDF], a
    xor a
    ldh [hFFE9], a
    ret
.assert $6E2E

; Arc 3: down to +X.
.entry func_16_6e2e
    ld hl, $6E87
    call func_16_733e
    ld a, b
    cp $80
    jr z, .done
    call func_3d32
    jr func_16_6e42.down_first
.done:
.assert $6E3E
    ld a, $02
    jr func_16_6e0d.next
.assert $6E42

; Arc 4: down to -X.
.entry func_16_6e42
    ld hl, $6E87
    call func_16_733e
    ld a, b
    cp $80
    jr z, .done
    call func_3d22
.down_first:
    ld hl, $6ED0
.down:
.assert $6E53
    call func_16_733e
    call func_3d3d
.advance:
    ld hl, hFFE9
    inc [hl]
    ret
.done:
.assert $6E5E
    ld a, $01
    jr func_16_6e0d.next
.assert $6E62
.endbody

; Horizontal steps of arcs 1-2 and 3-4, then vertical steps of arcs 1-2 and 3-4.
.data $6E62, $6EF3

; The second kind.
.body $6EF4, $6EF9
.also $6F04, $6F54
.entry func_16_6ef4
    call func_16_757e
    ldh a, [hFFDF]
.assert $6EF9
    rst $28

; Arc 1.
.org $6F04
.entry func_16_6f04
    ld hl, $6F55
    call func_16_733e
    ld a, b
    cp $80
    jp z, func_16_6df9.done
    call func_3d22
    ld hl, $6F97
    jp func_16_6e0d.up
.assert $6F19

; Arc 2.
.entry func_16_6f19
    ld hl, $6F55
    call func_16_733e
    ld a, b
    cp $80
    jp z, func_16_6e0d.done
    call func_3d32
    ld hl, $6F97
    jp func_16_6e0d.up
.assert $6F2E

; Arc 3.
.entry func_16_6f2e
    ld hl, $6F76
    call func_16_733e
    ld a, b
    cp $80
    jp z, func_16_6e2e.done
    call func_3d32
    jp func_16_6f40.down    ; JP (not JR) so that arc 4 starts at 16:6F40
.assert $6F40

; Arc 4.
.entry func_16_6f40
    ld hl, $6F76
    call func_16_733e
    ld a, b
    cp $80
    jp z, func_16_6e42.done
    call func_3d22
.down:
.assert $6F4F
    ld hl, $6FB7
    jp func_16_6e42.down
.assert $6F55
.endbody

; Horizontal steps of arcs 1-2 and 3-4, then vertical steps of arcs 1-2 and 3-4.
.data $6F55, $6FD6

; The state tables: 16:6DED, then arcs 1-4 of each kind.
.data $6DE3, $6DEC
.data $6EFA, $6F03

; The spawner: brings the objects of the level's object list (6-byte entries sorted by X, end
; markers 0xFF before and after) into free slots when the spawn edge that the camera moved
; towards this frame reaches their X. The cursor sAF1E/sAF1F stays on the entry last looked at
; and never moves onto an end marker.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $4C31, $4D9B
; The spawner: brings in the level-list objects at the edge the camera moved towards.
.entry func_02_4c31
    ld a, [sAF22]
    and a
    ret z
    cp $01
    jp nz, spawner_backward
    ; camera moved right: walk forward
    ld a, [sAF00]
    cp $FF
    ret z               ; the camera X did not change
    ld c, a
    ld a, [sAF1E]
    ld h, a
    ld a, [sAF1F]
    ld l, a
    ld a, [hl]
    cp $FF
    ret z
spawner_forward_compare:
    ld a, [hl]
    cp c
    jp c, spawner_forward_next
    ret nz              ; the entry lies ahead of the edge
    inc hl
    ld a, [sAF01]
    ld b, a
    ld a, [hl]
    dec hl
    cp b
    jr c, spawner_forward_next
    ret nz
    push hl
    inc hl
    inc hl
    ld a, [sA2E4]
    bit 0, a
    ld a, [hl]          ; the entry's flags
    pop hl
    jr z, spawner_forward_all
    and $0F             ; bit 0: absent in this mode
    jr spawner_forward_tested
spawner_forward_all:
    and $0E
spawner_forward_tested:
    jr nz, spawner_forward_next
    ; take the entry: the lowest free slot, or nothing this frame (the cursor stays)
    push hl
    push bc
    ld hl, sAD08
    ld de, $0020
    ld b, $10
spawner_forward_find:
    ld a, [hl]
    and a
    jr z, spawner_forward_free
    add hl, de
    dec b
    jr nz, spawner_forward_find
    pop bc
    pop hl
    ret
spawner_forward_free:
    ld a, l
    sub $08
    ld e, a
    ld d, h             ; the slot
    ld a, [sAF1E]
    ld h, a
    ld a, [sAF1F]
    ld l, a             ; the entry
    ld b, $06
spawner_forward_copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, spawner_forward_copy
    ld a, [sAF1E]
    ld [de], a          ; origin: the entry + 2, the low byte without carry
    inc de
    ld a, [sAF1F]
    add a, $02
    ld [de], a
    inc de
    ld a, d
    ld [sAF28], a
    ld a, e
    ld [sAF29], a
    ld a, $01
    ld [de], a          ; loaded
    inc de
    xor a
    ld b, $17
spawner_forward_clear:
    ld [de], a
    inc de
    dec b
    jr nz, spawner_forward_clear
    ld a, [sAF1E]
    ld h, a
    ld a, [sAF1F]
    add a, $02
    ld l, a
    ld [hl], $02        ; the entry is in use
    call func_02_41a7
    call func_02_4240
    call func_02_41ba
    ld hl, sAF40
    inc [hl]
    pop bc
    pop hl
spawner_forward_next:
    ld de, $0006
    add hl, de
    ld a, [hl]
    cp $FF
    ret z
    ld a, h
    ld [sAF1E], a
    ld a, l
    ld [sAF1F], a
    jp spawner_forward_compare

; Camera moved left: the mirror image, walking back.
spawner_backward:
.assert $4CEB
    ld a, [sAF00]
    cp $FF
    ret z
    ld c, a
    ld a, [sAF1E]
    ld h, a
    ld a, [sAF1F]
    ld l, a
    ld a, [hl]
    cp $FF
    ret z
spawner_backward_compare:
    ld a, [hl]
    cp c
    ret c               ; the entry lies behind the edge
    jp nz, spawner_backward_next
    inc hl
    ld a, [sAF01]
    ld b, a
    ld a, [hl]
    dec hl
    cp b
    ret c
    jp nz, spawner_backward_next  ; JP: lands the boss-fight set-up at 0x4D9C
    push hl
    inc hl
    inc hl
    ld a, [sA2E4]
    bit 0, a
    ld a, [hl]          ; the entry's flags
    pop hl
    jr z, spawner_backward_all
    and $0F             ; bit 0: absent in this mode
    jr spawner_backward_tested
spawner_backward_all:
    and $0E
spawner_backward_tested:
    jr nz, spawner_backward_next
    ; take the entry: the lowest free slot, or nothing this frame (the cursor stays)
    push hl
    push bc
    ld hl, sAD08
    ld de, $0020
    ld b, $10
spawner_backward_find:
    ld a, [hl]
    and a
    jr z, spawner_backward_free
    add hl, de
    dec b
    jr nz, spawner_backward_find
    pop bc
    pop hl
    ret
spawner_backward_free:
    ld a, l
    sub $08
    ld e, a
    ld d, h             ; the slot
    ld a, [sAF1E]
    ld h, a
    ld a, [sAF1F]
    ld l, a             ; the entry
    ld b, $06
spawner_backward_copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, spawner_backward_copy
    ld a, [sAF1E]
    ld [de], a          ; origin: the entry + 2, the low byte without carry
    inc de
    ld a, [sAF1F]
    add a, $02
    ld [de], a
    inc de
    ld a, d
    ld [sAF28], a
    ld a, e
    ld [sAF29], a
    ld a, $01
    ld [de], a          ; loaded
    inc de
    xor a
    ld b, $17
spawner_backward_clear:
    ld [de], a
    inc de
    dec b
    jr nz, spawner_backward_clear
    ld a, [sAF1E]
    ld h, a
    ld a, [sAF1F]
    add a, $02
    ld l, a
    ld [hl], $02        ; the entry is in use
    call func_02_41a7
    call func_02_4240
    call func_02_41ba
    ld hl, sAF40
    inc [hl]
    pop bc
    pop hl
spawner_backward_next:
    ld de, -6
    add hl, de
    ld a, [hl]
    cp $FF
    ret z
    ld a, h
    ld [sAF1E], a
    ld a, l
    ld [sAF1F], a
    jp spawner_backward_compare
.assert $4D9C
.endbody

; The player's projectiles (form 3): at most two in flight, in the records 0xA880 and 0xA890
; (byte 0 in flight, 1-2 Y, 3-4 X, 5 direction, 6 the arc's phase). The player frame fires them,
; moves them and draws them, testing each against the objects.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; The hit test of a projectile at hFFC4/hFFC5 against every object with no contact event. It
; does not stop at a hit: one projectile can strike several objects.
.body $2FED, $3006
.entry func_2fed
    ld hl, sAD00
.slot:
    push hl
    ld a, l
    add $17
    ld l, a
    ld a, [hl]
    and a
    jr nz, .next
.assert $2FF9
    call func_3007
.assert $2FFC
.next:
    pop hl
    ld de, $0020
    add hl, de
    ld a, h
    cp high(sAF00)
    jr nz, .slot
    ret
.assert $3007
.endbody

; One object, HL on its contact byte: the object's box widened by 6 on every side. An object
; that projectiles hurt (class bit 2) gets event bit 1; any other object only stops the
; projectile, with sound 2. Items (bit 7) and class 0 are never struck.
.body $3007, $307C
.entry func_3007
    ld a, l
    sub $17 - $12
    ld l, a
    ld a, [hl]
    ldh [hFF98], a
    bit 7, a
    ret nz
    and a
    ret z
    ld de, sA2A9            ; class and box
    ld b, $05
.copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .copy
    ld a, l
    sub $17 - $09
    ld l, a
    ld a, [hl+]
    ld [sA2AE], a
    ld a, [hl]
    ld [sA2AF], a
    ld a, [sA2AA]           ; top
    sub $06
    ld b, a
    ld a, [sA2AE]
    add b
    ld c, a                 ; T
    ld a, [sA2AB]           ; bottom
    add $06
    ld b, a
    ld a, [sA2AE]
    add b
    sub c
    ld b, a                 ; H
    ldh a, [hFFC4]
    sub c
    cp b
    ret nc
    ld a, [sA2AC]           ; left
    sub $06
    ld b, a
    ld a, [sA2AF]
    add b
    ld c, a                 ; L
    ld a, [sA2AD]           ; right
    add $06
    ld b, a
    ld a, [sA2AF]
    add b
    sub c
    ld b, a                 ; W
    ldh a, [hFFC5]
    sub c
    cp b
    ret nc
    ld a, l
    add $17 - $0A
    ld l, a
    ldh a, [hFF98]
    bit 2, a
    jr z, .unhurt
    set 1, [hl]
    ld a, [hl]
    ld [sA246], a
    ret
.unhurt:
    ld a, $02
    ld [sA460], a
    ld [sA246], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $307C
.endbody

; Draw every projectile in flight (and test it against the objects).
.body $324F, $3260
.entry func_324f
    ld hl, sA880
.record:
    ld a, [hl]
    and a
.assert $3254
    call nz, func_3261
.assert $3257
    ld de, $0010
    add hl, de
    ld a, l
    cp $A0                 ; past the second record
    jr nz, .record
    ret
.assert $3261
.endbody

; One projectile, HL on its record (kept): removed once it leaves the band of the screen it may
; be in (0xC0-0xCF on either axis), else drawn with four frames of two frames each, then tested
; against the objects and removed when it struck one.
.body $3261, $32C0
.entry func_3261
    push hl
    inc hl
    ld a, [hl]
    ld [sA25D], a
    inc hl
    inc hl
    ld a, [hl]
    ld [sA25F], a
    inc hl
    inc hl
    ld a, [hl]
    ld [sA212], a
    ldh a, [hFFCA]
    ld b, a
    ld a, [sA25F]
    sub b
    add $50
    ldh [hFFC5], a
    and $F0
    cp $C0
    jr z, .remove
    ldh a, [hFFC8]
    ld b, a
    ld a, [sA25D]
    sub b
    add $46
    ldh [hFFC4], a
    and $F0
    cp $C0
    jr z, .remove
    ld a, [sA212]
    inc a
    ld b, $B0               ; thrown to the left
    jr z, .frames
    ld b, $B4
.frames:
    ldh a, [hFF97]
    and $06
    rrca
    add b
    ldh [hFFC6], a
    ld a, $01
    ldh [hFFBB], a
.assert $32AB
    call func_2cf4
.assert $32AE
    xor a
    ld [sA246], a
.assert $32B2
    call func_2fed
.assert $32B5
    ld a, [sA246]
    and a
    jr nz, .remove
    pop hl
    ret
.remove:
    pop hl
    ld [hl], $00
    ret
.assert $32C1
.endbody

; A new projectile on a new press of B, in form 3 when nothing forbids it and a record is free:
; from the player's hand, in the player's direction or, while 0xA268 is set, the frame
; counter's.
.body $32C1, $331B
.entry func_32c1
    ldh a, [hFF81]
    bit 1, a
    ret z
    ld a, [sA216]
    cp $03
    ret nz
    ld a, [sA291]
    and a
    ret nz
    ld a, [sA24F]
    and a
    ret nz
    ld a, [sA880]
    and a
    ld hl, sA880
    jr z, .free
    ld a, [sA890]
    and a
    ret nz
    ld hl, sA890
.free:
    ld [hl], $01
    inc hl
    ldh a, [hFFC0]
    add $1C
    ld [hl+], a
    ldh a, [hFFC1]
    adc $00
    ld [hl+], a
    ldh a, [hFFC2]
    add $10
    ld [hl+], a
.assert $32F9
    ldh a, [hFFC3]
    adc $00
    ld [hl+], a
    ld a, [sA268]
    and a
    jr nz, .random
    ld a, [sA22B]
    jr .direction
.random:
    ldh a, [hFF97]
    and $02
    dec a
.direction:
    ld [hl+], a
    xor a
    ld [hl], a
    ld a, $08
    ld [sA25A], a
    ld a, $0B
    ld [sA460], a
    ret
.assert $331C
.endbody

; Move every projectile in flight.
.body $331C, $332D
.entry func_331c
    ld hl, sA880
.record:
    ld a, [hl]
    and a
.assert $3321
    call nz, func_332e
.assert $3324
    ld de, $0010
    add hl, de
    ld a, l
    cp $A0                 ; past the second record
    jr nz, .record
    ret
.assert $332E
.endbody

; One frame of a projectile, HL on its record (kept), A its byte 0. Sideways by 2v+1 pixels
; (2v-1 to the left), stopped by a wall (a block below 0x38); then along its arc, bouncing on
; floor (below 0x48) while it falls. Block 6 met either way is bumped (kind 1) before the
; projectile goes.
.body $332E, $3438
.entry func_332e
    ld [sA25B], a
    push hl
    inc hl
    ld a, [hl+]
    ld [sA25D], a
    ldh [hFFB7], a
    ld a, [hl+]
    ld [sA25E], a
    ldh [hFFB8], a
    ld a, [hl+]
    ld [sA25F], a
    ld a, [hl+]
    ld [sA260], a
    ld a, [hl+]
    ld [sA212], a
    ld a, [hl]
    ld [sA259], a
    ld a, [sA212]
    add a
    cp $80
    jr nc, .left
    inc a
    ld b, a
    ld a, [sA25F]
    add b
    ld [sA25F], a
    ldh [hFFB9], a
    ld a, [sA260]
    adc $00
    ld [sA260], a
    ldh [hFFBA], a
    jp .wall                ; the long jump lands the lookup's call at 0x3386
.left:
    cpl
    add $02
    ld b, a
    ld a, [sA25F]
    sub b
    ld [sA25F], a
    ldh [hFFB9], a
    ld a, [sA260]
    sbc $00
    ld [sA260], a
    ldh [hFFBA], a
.wall:
    call func_1efa
.assert $3389
    cp $38
    jp c, .wall_hit
    ld a, [sA259]
    ld e, a
    ld d, $00
    ld hl, arc_steps
    add hl, de
    ld b, [hl]
    ld a, e
    cp $0C
    jr nc, .rise
    ld a, [sA25D]
    add b
    ld [sA25D], a
    ldh [hFFB7], a
    ld a, [sA25E]
    adc $00
    ld [sA25E], a
    ldh [hFFB8], a
    jp .floor               ; the long jump lands the lookup's call at 0x33C7
.rise:
    ld a, [sA25D]
    sub b
    ld [sA25D], a
    ldh [hFFB7], a
    ld a, [sA25E]
    sbc $00
    ld [sA25E], a
    ldh [hFFB8], a
.floor:
    call func_1efa
.assert $33CA
    cp $48
    jr nc, .phase
    ld a, [sA259]
    cp $0C
    jr nc, .phase
    ld a, [sA20D]
    cp $06
    jr z, .block_6
    ld a, $18               ; bounce: a new arc from the top of the table
    ld [sA259], a
    ld a, [sA25D]
    sub $03
    ld [sA25D], a
    ld a, [sA25E]
    sbc $00
    ld [sA25E], a
.phase:
    ld a, [sA259]
    and a
    jr z, .store
    dec a
    ld [sA259], a
.store:
    pop hl
    push hl
    inc hl
    ld a, [sA25D]
    ld [hl+], a
    ld a, [sA25E]
    ld [hl+], a
    ld a, [sA25F]
    ld [hl+], a
    ld a, [sA260]
    ld [hl+], a
    inc hl
    ld a, [sA259]
    ld [hl], a
    pop hl
    ret
.wall_hit:
    ld a, [sA20D]
    cp $06
    jr nz, .remove
.block_6:
    ld a, $01
    ld [sA478], a
    ld a, $02
    ld [sA460], a
    ld b, $01
.assert $3428
    call func_2c6c          ; a bump record of kind 1 at the lookup's block
.assert $342B
    ld a, $FF
    ld [sA220], a
.remove:
    pop hl
    ld [hl], $00
    ld a, $02
    ld [sA460], a
    ret
.assert $3439
.endbody

; The arc's vertical steps by phase (0x0C and above rise).
arc_steps equ $3439

; Contact between the player and one object, for the contact pass of the in-level frame: the
; test of the player's screen position against the object's box, and the response by the
; object's contact class (slot byte 0x12): an item is touched, a stompable object is stomped from
; above, a platform is stood on, the invincible player defeats it, a harmful one hurts. The
; response only records what happened: in the player's variables and in the object's contact
; byte (slot byte 0x17), which the object's own handlers read and clear.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

; Bytes that no path reaches, between the contact pass and the response.
.unreached $2DC3, $2DC5

; The response, HL anywhere in the slot (slots are 32-byte aligned), after the test found
; contact and left the class and the player's position in the contact area.
.body $2DC6, $2EDC
.entry func_2dc6
    xor a
    ld [sA214], a
    ld a, l
    and $E0
    add $17
    ld l, a
    set 4, [hl]             ; touched
    ld a, [sA2A9]
    bit 7, a
    jr z, .not_item
    and $7F
    ld [sA26C], a
    ret
.not_item:
    ld a, [sA244]           ; from above: the player's feet in the top 12 rows of the area
    cp $0C
    jr nc, .no_stomp
    ld a, [sA24D]
    and a
    jr nz, .from_above
    ld a, [sA201]           ; not while still rising fast
    cp $18
    jr nc, .no_stomp
.from_above:
    ld a, [sA2A9]
    and $23
    jr z, .no_stomp
    bit 5, a
    jr z, .stomp
    ld a, $FF               ; a platform: stand on it, pulled up a pixel until level with it
    ld [sA26B], a
    ld [hl], $08
    ld a, [sA244]
    cp $03
    ret c
    ld hl, hFFC0
    ld a, [hl]
    sub $01
    ld [hl+], a
    ld a, [hl]
    sbc $00
    ld [hl], a
    ret
.bounce:
    ld a, [sA28B]           ; in a boss fight the stomp bounces the player off
    and a
    ret z
    ld a, $31
    ld [sA201], a
    ld a, $FF
    ld [sA215], a
    ld [sA2DE], a
    ret
.stomp:
    xor a
    ld [sA284], a
    ld a, [sA271]
    and a
    jr nz, .invincible
    ld [hl], $01
    ld a, [sA244]           ; up onto the object's top, unless the head meets a solid block
    add $06
    ld b, a
    ldh a, [hFFC0]
    sub b
    ldh [hFFC0], a
    ldh a, [hFFC1]
    sbc $00
    ldh [hFFC1], a
    ld a, $FF
    ld [sA2D4], a
.assert $2E4C
    call func_1dfe
.assert $2E4F
    jr nc, .bounce
    ldh a, [hFFC0]
    add b
    ldh [hFFC0], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFC1], a
    jr .bounce
.no_stomp:
    ld a, [sA271]
    and a
    jr z, .harm
.invincible:
    ld a, [sA2A9]           ; a platform stays
    bit 5, a
    ret nz
    ld [hl], $04
    ld a, $20
    ld [sA27A], a
    ld a, [sA279]           ; the chain of defeats; from the fifth on it pays
    add $01
    daa
    ld [sA279], a
    cp $05
    ret c
    ld a, $09
    ld [sA460], a
    ld a, [sA22C]
    add $01
    daa
    jr nz, .reward
    ld a, $99
.reward:
    ld [sA22C], a
    ret
.harm:
    ld a, [sA2A9]
    bit 6, a
    ret z
    ld hl, sA287            ; the one-time protection takes the hit
    bit 2, [hl]
    jr z, .unprotected
    res 2, [hl]
    ld a, $80
    ld [sA217], a
    ret
.unprotected:
    ld a, [sA217]
    and a
    ret nz
    ld a, $0F
    ld [sA224], a
    ld a, [sA216]
    and a
    ld a, $14
    jr nz, .sound
    ld a, $0F
.sound:
    ld [sA460], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $2EDC
.endbody

; The test, HL on the object's contact byte: the set of the player's screen positions that touch
; the object's box (taller by 8 for the larger forms, shorter by 8 while 0xA291 is set), as
; unsigned distances from its top-left corner (so a player above or left of it is far away).
.body $2EDD, $2F71
.entry func_2edd
    xor a
    ld [sA246], a
    ld a, l
    sub $17 - $12
    ld l, a
    ld a, [hl]              ; the class: an item needs a number, others a way to meet the player
    bit 7, a
    jr z, .not_item
    and $7F
    ret z
    jr .copy_box
.not_item:
    and $63
    ret z
.copy_box:
    ld de, sA2A9
    ld b, $05
.copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .copy
    ld a, [hl]              ; contact byte: an event other than standing on it waits
    and $F7
    ret nz
    ld a, l
    sub $17 - $09
    ld l, a
    ld a, [hl+]
    ld [sA2AE], a
    ld a, [hl]
    ld [sA2AF], a
    ld a, [sA2AA]           ; T = Y0 + top - 0x14
    ld b, a
    ld a, [sA2AE]
    add b
    sub $14
    ld c, a
    ld a, [sA216]           ; the bottom's adjustment by form and crouch
    and a
    ld a, [sA291]
    jr z, .small
    and a
    ld d, $08
    jr z, .adjusted
    ld d, $00
    jr .adjusted
.small:
    and a
    ld d, $00
    jr z, .adjusted
    ld d, $F8
.adjusted:
    ld a, [sA2AB]           ; H = Y0 + bottom + k - T
    ld b, a
    ld a, [sA2AE]
    add b
    add d
    sub c
    ld b, a
    ld a, [sA23B]
    sub c
    ld [sA244], a
    cp b
    ret nc
    ld a, [sA2AC]           ; L = X0 + left - 5
    ld b, a
    ld a, [sA2AF]
    add b
    add $0B - $10
    ld c, a
    ld a, [sA2AD]           ; W = X0 + right + 4 - L
    ld b, a
    ld a, [sA2AF]
    add b
    add $14 - $10
    sub c
    ld b, a
    ld a, [sA23C]
    sub c
    ld [sA245], a
    cp b
    ret nc
    ld a, $FF
    ld [sA246], a
    ret
.end:
; Bytes that no path reaches.
.unreached .end, $2F71
.endbody
